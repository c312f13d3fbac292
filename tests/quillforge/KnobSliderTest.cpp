#include "Quillforge/Fonts/CoreFontCache.h"
#include "Quillforge/Knob/KnobSlider.h"
#include "Quillforge/Knob/KnobValueLabel.h"

#include "gallery/ParameterHost.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quillforge;

// A processor holding two parameters, enough for the knob setup to look them up.
juce::AudioProcessorValueTreeState::ParameterLayout twoParameters()
{
    return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                          juce::NormalisableRange<float> (0.0f, 40.0f, 0.1f), 12.0f),
             std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "time", 1 }, "Time",
                                                          juce::NormalisableRange<float> (12.0f, 375.0f), 100.0f) };
}

struct TwoParameters : Thudlantern::Tools::ParameterHost
{
    TwoParameters() : ParameterHost (twoParameters()) {}
};

struct GestureCounter : juce::Slider::Listener
{
    int begins = 0, ends = 0, changes = 0;
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    void sliderDragStarted (juce::Slider*) override { ++begins; }
    void sliderDragEnded (juce::Slider*) override { ++ends; }
};

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return { source, p,    mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(),
             clicks, false };
}

struct KnobFixture : ::testing::Test
{
    TwoParameters processor;
    KnobLookAndFeel lnf { juce::Colours::white };
    juce::Component owner;
    KnobSlider knob;

    void SetUp() override
    {
        configureKnob (knob, owner, lnf, processor.tree, "depth", "gain", "dB", 1);
        knob.setRange (0.0, 40.0, 0.1);
        knob.setBounds (0, 0, 200, 200);
    }
    void TearDown() override { knob.setLookAndFeel (nullptr); }

    // Double-clicks the knob at 20 dB: its value label, with the typing field open.
    KnobValueLabel* openTypingField()
    {
        knob.setValue (20.0, juce::dontSendNotification);
        knob.mouseDoubleClick (mouseAt (knob, { 100.0f, 150.0f }, {}, 2));
        auto* label = dynamic_cast<KnobValueLabel*> (knob.getValueLabel());
        return label != nullptr && label->getCurrentTextEditor() != nullptr ? label : nullptr;
    }
};

TEST_F (KnobFixture, SetupWritesPropertiesTextsAndDefault)
{
    EXPECT_EQ (knob.getParentComponent(), &owner);
    EXPECT_TRUE (knob.isVisible());
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxAbove);
    EXPECT_EQ (knob.style.name, "depth");
    EXPECT_EQ (knob.style.minNumeral, "0");
    EXPECT_EQ (knob.style.maxNumeral, "40");
    EXPECT_TRUE (knob.style.widestValue.endsWith (" dB"));
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 12.0);
    EXPECT_EQ (knob.getTextFromValue (3.26), "3.3 dB");
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("17.5 dB"), 17.5);

    // No such parameter: none of the parameter-derived values are written.
    KnobSlider orphan;
    configureKnob (orphan, owner, lnf, processor.tree, "free", "missing", "", 2);
    EXPECT_TRUE (orphan.style.widestValue.isEmpty());
    EXPECT_TRUE (orphan.style.minNumeral.isEmpty());
    EXPECT_EQ (orphan.getTextFromValue (1.0), "1.00 "); // the space is written even without a unit
    orphan.setLookAndFeel (nullptr);
}

TEST_F (KnobFixture, AltClickAtTheDefaultIsOneGestureAndNoDrag)
{
    GestureCounter counter;
    knob.addListener (&counter);
    knob.setValue (12.0, juce::dontSendNotification);

    knob.mouseDown (mouseAt (knob, { 100.0f, 150.0f }, juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.changes, 0);

    // The press was not handed on, so moving the mouse does not drag the knob.
    knob.mouseDrag (mouseAt (knob, { 100.0f, 50.0f }, juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    knob.mouseUp (mouseAt (knob, { 100.0f, 50.0f }, juce::ModifierKeys::altModifier));
    EXPECT_DOUBLE_EQ (knob.getValue(), 12.0);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    // Away from the default, the same click sets it inside one gesture.
    knob.setValue (30.0, juce::dontSendNotification);
    knob.mouseDown (mouseAt (knob, { 100.0f, 150.0f }, juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_DOUBLE_EQ (knob.getValue(), 12.0);
    EXPECT_EQ (counter.begins, 2);
    EXPECT_EQ (counter.ends, 2);
    EXPECT_EQ (counter.changes, 1);
    knob.removeListener (&counter);
}

TEST_F (KnobFixture, DoubleClickOpensTheTextBoxAndATypedValueWithUnitIsTaken)
{
    knob.setValue (20.0, juce::dontSendNotification);
    knob.mouseDoubleClick (mouseAt (knob, { 100.0f, 150.0f }, {}, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 20.0); // no reset
    auto* label = knob.getValueLabel();
    ASSERT_NE (label, nullptr);
    ASSERT_TRUE (label->isBeingEdited());
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "20.0 dB");

    editor->setText ("36 dB", false);
    label->hideEditor (false);
    EXPECT_DOUBLE_EQ (knob.getValue(), 36.0);
}

// The typing field looks like the panel: the caption's light font and ink on the dark glass,
// centred over the value's slot (not the whole caption row), the current value selected.
TEST_F (KnobFixture, TheTypingFieldSitsOverTheValueInThePanelsStyle)
{
    auto* label = openTypingField();
    ASSERT_NE (label, nullptr);
    auto* field = label->getCurrentTextEditor();

    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getText().length()));
    EXPECT_EQ (field->getJustificationType().getOnlyHorizontalFlags(), juce::Justification::horizontallyCentred);
    EXPECT_EQ (field->getFont().getTypefaceName(), lightTextFont (12.0f).getTypefaceName());
    EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), Palette::glass);
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), Palette::ink);

    const auto slot = KnobLookAndFeel::valueSlot (*label);
    const auto bounds = field->getBounds();
    EXPECT_TRUE (label->getLocalBounds().contains (bounds)) << bounds.toString();
    EXPECT_NEAR ((float) bounds.getCentreX(), slot.getCentreX(), 1.0f) << bounds.toString() << " over " << slot.toString();
    EXPECT_LT (bounds.getWidth(), label->getWidth() * 3 / 4) << "the field covers the caption's name";
    EXPECT_GE ((float) bounds.getWidth(), slot.getWidth());

    // Painted: the glass behind the value, the name still legible beside it.
    const auto picture = knob.createComponentSnapshot (label->getBounds());
    const auto inField = picture.getPixelAt (bounds.getX() + 2, bounds.getCentreY());
    EXPECT_LT (inField.getBrightness(), 0.15f) << inField.toDisplayString (true);
    label->hideEditor (true);
}

// Return applies, Escape, focus loss and a click elsewhere cancel, and text that is no value keeps
// the value and shows it again.
TEST_F (KnobFixture, TypedTextIsAppliedOnlyByReturnAndOnlyWhenItIsAValue)
{
    enum class End
    {
        returnKey,
        escapeKey,
        focusLost,
        clickElsewhere
    };
    struct Case
    {
        const char* what;
        const char* typed;
        End end;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        { "return", "36 dB", End::returnKey, 36.0, "36.0 dB" },       { "return without unit", "7.26", End::returnKey, 7.3, "7.3 dB" },
        { "return, clamped", "99", End::returnKey, 40.0, "40.0 dB" }, { "return, not a value", "loud", End::returnKey, 20.0, "20.0 dB" },
        { "return, empty", "", End::returnKey, 20.0, "20.0 dB" },     { "escape", "36", End::escapeKey, 20.0, "20.0 dB" },
        { "focus lost", "36", End::focusLost, 20.0, "20.0 dB" },      { "click elsewhere", "36", End::clickElsewhere, 20.0, "20.0 dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* label = openTypingField();
        ASSERT_NE (label, nullptr);
        auto* field = label->getCurrentTextEditor();
        field->setText (c.typed, false);
        switch (c.end)
        {
            case End::returnKey: field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
            case End::escapeKey: field->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            // What the field tells its listeners once it lost the keyboard focus.
            case End::focusLost: label->textEditorFocusLost (*field); break;
            case End::clickElsewhere: label->inputAttemptWhenModal(); break;
        }
        // Return and Escape reach the label through the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_FALSE (label->isBeingEdited());
        EXPECT_NEAR (knob.getValue(), c.value, 1e-9);
        EXPECT_EQ (label->getText(), c.shown);
    }
}

// Words the knob itself shows at an end of its range are values too; other words are not.
TEST (KnobTexts, TypedWordsAreValuesOnlyWhenTheKnobShowsThem)
{
    KnobSlider knob;
    knob.setRange (0.0, 10.0, 1.0);
    knob.setValue (4.0, juce::dontSendNotification);
    knob.textFromValueFunction = [] (double v) { return v <= 0.0 ? juce::String ("off") : juce::String ((int) v) + " Hz"; };
    knob.valueFromTextFunction = [] (const juce::String& t) { return t.trim().equalsIgnoreCase ("off") ? 0.0 : t.getDoubleValue(); };
    const std::pair<const char*, double> cases[] = { { "OFF", 0.0 }, { " 7 Hz", 7.0 }, { "-2", -2.0 }, { ".5", 0.5 },
                                                     { "on", 4.0 },  { "Hz", 4.0 },    { "", 4.0 },    { "-", 4.0 } };
    for (const auto& [typed, value] : cases)
        EXPECT_DOUBLE_EQ (knob.getValueFromText (typed), value) << typed;
}

TEST (SmallKnob, HitTestTakesTheDiscAndTheCaptionMiddleOnly)
{
    SmallKnobSlider knob;
    knob.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 150, 36);
    knob.setBounds (0, 0, 150, 124); // disc radius 44 centred at (75, 80)
    knob.labelHitHalfWidth = 60.0f;
    struct Case
    {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        { 75, 80, true },    { 119, 80, true }, // on the rim
        { 120, 80, false },                     // one pixel outside
        { 75, 124, true },   { 75, 36, true },  // bottom and top of the disc
        { 107, 112, false },                    // diagonal, just outside (distance 45.25)
        { 106, 111, true },                     // diagonal, inside (43.84)
        { 2, 120, false },                      // a transparent corner
        { 15, 10, true },    { 14, 10, false }, // caption strip edge: |x - 75| <= 60
        { 135, 35, true },   { 136, 35, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knob.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;

    knob.labelHitHalfWidth = 0.0f; // before the first layout pass the caption catches nothing aside
    EXPECT_FALSE (knob.hitTest (70, 10));
}

TEST (KnobTexts, FormatNumeral)
{
    const std::pair<double, const char*> cases[] = { { 20.0, "20" }, { 0.5, "0.5" },   { 1.25, "1.25" }, { 0.0, "0" },
                                                     { -1.0, "-1" }, { 100.0, "100" }, { 375.0, "375" }, { 0.05, "0.05" } };
    for (const auto& [x, text] : cases)
        EXPECT_EQ (formatNumeral (x), text) << x;
}

TEST (KnobTexts, WidestValueTextMeasuresUpToTheRoundedLastStep)
{
    // 9.96 lies off the 0.1 grid: n = 100 steps, so 10.0 is measured and is the widest.
    EXPECT_EQ (widestValueText (0.0, 9.96, 1, "dB"), "10.0 dB");
    // 9.94 rounds down to 99 steps: 10.0 is never measured.
    EXPECT_NE (widestValueText (0.0, 9.94, 1, "dB"), "10.0 dB");
    EXPECT_TRUE (widestValueText (0.0, 9.94, 1, "dB").endsWith (" dB"));
    // A one-value range gives that value; an empty unit still ends in the space.
    EXPECT_EQ (widestValueText (5.0, 5.0, 0, ""), "5 ");
    // Among equally wide texts the lower value wins: in a range of one digit, the widest digit
    // comes first only if strictly wider, so the result is always the first of its width.
    const auto widest = widestValueText (0.0, 9.0, 0, "Hz");
    const auto font = Quillforge::lightTextFont (100.0f);
    for (int v = 0; v < widest.getIntValue(); ++v)
    {
        juce::GlyphArrangement a, b;
        a.addLineOfText (font, juce::String (v) + " Hz", 0, 0);
        b.addLineOfText (font, widest, 0, 0);
        EXPECT_LT (a.getBoundingBox (0, -1, true).getWidth(), b.getBoundingBox (0, -1, true).getWidth()) << v;
    }
}
} // namespace
