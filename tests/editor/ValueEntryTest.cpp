// Typing values into the window, driven as a user does: clicks and keys enter a host's window the
// way the platform hands them over, and go to whatever holds the keyboard focus.
#include "Editor/ThudlanternEditor.h"
#include "Editor/Window/UiSettings.h"
#include "Processor/ParameterIds.h"
#include "support/HostWindow.h"
#include "support/ProcessorHarness.h"
#include "Analysis/Root/SimulatedClock.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
namespace id = ParamIds;
using Testing::plainValue;
using Testing::pumpMessages;

const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress ctrlY ('y', juce::ModifierKeys::commandModifier, 0);

struct ValueEntry : ::testing::Test
{
    SimulatedClock clock;
    ThudlanternProcessor processor { clock.function(), juce::File() };
    juce::TemporaryFile folder;
    std::unique_ptr<ThudlanternEditor> editor = std::make_unique<ThudlanternEditor> (
        processor, ThudlanternEditor::Environment { getSettingsFile (folder.getFile()),
                                                    [] { return juce::Rectangle<int> (0, 0, 1920, 1040); }, false });
    std::unique_ptr<Testing::HostWindow> host = std::make_unique<Testing::HostWindow> (*editor, juce::Point<int> (100, 50));

    void TearDown() override
    {
        host.reset();
        editor.reset();
        folder.getFile().deleteRecursively();
    }

    // The middle of a knob's face, in the window.
    juce::Point<float> knobFace (const char* parameterId)
    {
        auto& knob = *editor->findKnob (parameterId);
        const int d = std::min (knob.getWidth(), knob.getHeight() - knob.getTextBoxHeight());
        return host->pointOf (knob, { knob.getWidth() / 2, knob.getHeight() - d / 2 });
    }
    juce::Point<float> rootLabel() { return host->pointOf (editor->getCurveDisplay().rootLabel, { 20, 10 }); }
    // A bare piece of the wooden panel: the left cheek beside the knobs.
    juce::Point<float> wood() { return host->pointOf (*editor, { 5, editor->getHeight() / 2 }); }

    juce::TextEditor* typingField() { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()); }
};

enum class End
{
    returnKey,
    escapeKey,
    clickOnTheWood,
    otherApplication, // the user goes to another application while typing, and comes back
};

const char* nameOf (End e)
{
    switch (e)
    {
        case End::returnKey: return "return";
        case End::escapeKey: return "escape";
        case End::clickOnTheWood: return "click on the wood";
        case End::otherApplication: return "another application";
    }
    return "";
}

// However a typing ends, the window holds the keyboard again, so undo and redo keys reach it and
// none goes on to the host; for the knobs' boxes and the root label's alike. A box closed because
// the user went to another application does not take the keyboard back from it.
TEST_F (ValueEntry, UndoKeysWorkRightAfterAValueWasTyped)
{
    struct Target
    {
        const char* what;
        std::function<juce::Point<float>()> where;
        const char *typed, *typedValue;
        std::function<juce::String()> value;
    };
    const auto depth = [this] { return juce::String (plainValue (processor, id::depth), 1); };
    const auto root = [this] { return editor->getCurveDisplay().rootLabel.currentText(); };
    const Target targets[] = {
        { "depth knob", [this] { return knobFace (id::depth); }, "20", "20.0", depth },
        { "root label", [this] { return rootLabel(); }, "D2", "D2", root },
    };

    int step = 0;
    for (const auto& t : targets)
        for (const auto end : { End::returnKey, End::escapeKey, End::clickOnTheWood, End::otherApplication })
        {
            SCOPED_TRACE (juce::String (t.what) + ", " + nameOf (end));
            // A first step for the history to undo, new each round: depth 11, 12, ... and root F2,
            // F#2, ...
            ++step;
            Testing::turnWithGesture (processor, id::depth, 10.0f + (float) step);
            processor.beginGestures ({ id::root, id::oct, id::tune });
            Testing::setPlain (processor, id::root, (float) ((4 + step) % 12));
            processor.endGestures ({ id::root, id::oct, id::tune });
            pumpMessages();
            const auto before = t.value();
            ASSERT_NE (before, t.typedValue);

            host->doubleClick (t.where());
            auto* field = typingField();
            ASSERT_NE (field, nullptr) << "the double-click opened a typing box with the keyboard";
            field->selectAll();
            host->type (t.typed);
            switch (end)
            {
                case End::returnKey: host->press (juce::KeyPress (juce::KeyPress::returnKey)); break;
                case End::escapeKey: host->press (juce::KeyPress (juce::KeyPress::escapeKey)); break;
                case End::clickOnTheWood: host->click (wood()); break;
                case End::otherApplication: host->loseKeyboard(); break;
            }
            pumpMessages();
            if (end == End::otherApplication)
            {
                EXPECT_EQ (host->keyboardTakenBack(), 0) << "the keyboard stays with the other application";
                EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
                host->regainKeyboard();
            }
            const auto entered = end == End::returnKey ? juce::String (t.typedValue) : before;
            EXPECT_EQ (t.value(), entered);
            EXPECT_EQ (typingField(), nullptr);
            EXPECT_TRUE (editor->hasKeyboardFocus (true)) << "the window holds the keyboard again";

            const int passedOn = host->keysPassedOn;
            EXPECT_TRUE (host->press (ctrlZ));
            pumpMessages();
            if (end == End::returnKey)
                EXPECT_EQ (t.value(), before) << "the typed value undone";
            else
                EXPECT_NE (t.value(), before) << "the first step undone";
            EXPECT_TRUE (host->press (ctrlY));
            pumpMessages();
            EXPECT_EQ (t.value(), entered) << "redone";
            EXPECT_EQ (host->keysPassedOn, passedOn) << "no key went on to the host";
        }
}
// The parts of a picture that show text: pixels well brighter than the dark glass or panel.
struct Ink
{
    juce::Rectangle<int> bounds; // empty: no text
    int bluish = 0, grey = 0;    // the framework's blue selection and caret, its grey outline
};

Ink inkIn (const juce::Image& picture)
{
    Ink ink;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            if (c.getBlue() > c.getRed() + 25)
                ++ink.bluish;
            const bool neutral = std::abs (c.getRed() - c.getGreen()) < 6 && std::abs (c.getGreen() - c.getBlue()) < 6;
            if (neutral && c.getBrightness() > 0.3f)
                ++ink.grey;
            if (c.getBrightness() > 0.45f && c.getRed() > c.getBlue())
                ink.bounds = ink.bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.bounds.getUnion ({ x, y, 1, 1 });
        }
    return ink;
}

// The root label's typing box looks like the label it replaces, set in the panel's glass: the note
// in the label's own font and size, in the panel's ink, centred and whole (at the window scale the
// note was found cut off at, too), with no blue selection or caret and no grey outline; the note
// selected, ready to be typed over.
TEST_F (ValueEntry, RootTypingBoxShowsTheNoteAsTheLabelDoes)
{
    auto& label = editor->getCurveDisplay().rootLabel;
    for (const float windowScale : { 0.94f, 1.0f })
        for (const float density : { 1.0f, 2.0f })
        {
            const auto name = "root-typing-box-" + juce::String (windowScale, 2) + "-" + juce::String ((int) density) + "x";
            SCOPED_TRACE (name);
            host->setSize (juce::roundToInt (871 * windowScale), juce::roundToInt (1169 * windowScale));
            editor->setSize (host->getWidth(), host->getHeight());
            editor->getResizeCover().timerCallback(); // the resize settled: the real window shows
            const auto area = editor->getLocalArea (&label, label.getLocalBounds());
            const auto closed = inkIn (editor->createComponentSnapshot (area, true, density));

            host->doubleClick (rootLabel());
            auto* field = typingField();
            ASSERT_NE (field, nullptr);
            EXPECT_EQ (field->getText(), label.currentText());
            EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars())) << "the note is selected";
            const auto picture = editor->createComponentSnapshot (area, true, density);
            // For a person to look at: the box in the strip around it.
            const auto around = area.expanded (area.getHeight()).getIntersection (editor->getLocalBounds());
            const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".png");
            out.deleteFile();
            if (auto stream = out.createOutputStream())
                juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (around, true, density), *stream);
            const auto seen = inkIn (picture);
            EXPECT_EQ (seen.bluish, 0);
            EXPECT_EQ (seen.grey, 0);
            // The glyphs alone, without the caret's line beside them.
            field->setCaretVisible (false);
            const auto open = inkIn (editor->createComponentSnapshot (area, true, density));
            field->setCaretVisible (true);
            ASSERT_FALSE (open.bounds.isEmpty()) << "the note shows";
            // The same glyphs as the label's: as tall, as wide (the selection's lighter ink may
            // widen an edge by a pixel).
            const int tolerance = 2 * (int) density;
            EXPECT_NEAR (open.bounds.getHeight(), closed.bounds.getHeight(), tolerance)
                << open.bounds.toString() << " against " << closed.bounds.toString();
            EXPECT_NEAR (open.bounds.getWidth(), closed.bounds.getWidth(), tolerance);
            // Centred in the box, and nowhere near its lower edge.
            EXPECT_NEAR (open.bounds.getCentreY(), picture.getHeight() / 2, tolerance);
            EXPECT_NEAR (open.bounds.getCentreX(), picture.getWidth() / 2, tolerance);
            EXPECT_LT (open.bounds.getBottom(), picture.getHeight() - 2 * density);
            // The glass behind it.
            EXPECT_LT (picture.getPixelAt (3 * (int) density, picture.getHeight() / 2).getBrightness(), 0.1f);

            host->press (juce::KeyPress (juce::KeyPress::escapeKey));
            pumpMessages();
        }
}
} // namespace
} // namespace Thudlantern
