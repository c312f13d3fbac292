#include "Editor/ThudlanternEditor.h"
#include "Editor/Window/UiSettings.h"
#include "Editor/Window/WindowGeometry.h"
#include "Processor/ParameterIds.h"
#include "support/AnalyserWait.h"
#include "support/HostWindow.h"
#include "support/MouseEvents.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "Analysis/Root/SimulatedClock.h"
#include "support/ThrowAwayAppData.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
namespace id = ParamIds;
using Testing::plainValue;
using Testing::setPlain;

// A play head that reports a playing host. The tempo is read at the moment of the call, so
// changing bpm takes effect the next time a position is asked for.
struct FixedTempo : juce::AudioPlayHead
{
    double bpm = 120.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }
};

// Counts gestures per parameter id, as a host sees them.
struct Gestures : juce::AudioProcessorListener
{
    // Registers itself for its whole lifetime, so it has to be created before the gestures it
    // should count and destroyed before the processor.
    explicit Gestures (ThudlanternProcessor& p) : processor (p) { processor.addListener (this); }
    ~Gestures() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin adds one and end takes one away: 1 is a gesture still open, 0 is balanced, and a
    // negative count is an end without a begin. An id that was not touched also reads 0, because
    // operator[] inserts it.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++open[idOf (index)]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { --open[idOf (index)]; }
    juce::String idOf (int index) const
    {
        // Hosts identify a parameter by index, the tests by id. A parameter without an id is
        // counted under the empty string.
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return p->paramID;
        return {};
    }
    ThudlanternProcessor& processor;
    std::map<juce::String, int> open;
};

struct EditorWindow : ::testing::Test
{
    SimulatedClock clock;
    ThudlanternProcessor processor { clock.function(), juce::File() };
    Testing::ThrowAwayAppData appData;
    juce::File settings = getSettingsFile (appData.folder());
    FixedTempo tempo;

    std::unique_ptr<ThudlanternEditor> open (juce::Rectangle<int> userArea = { 0, 0, 1920, 1040 })
    {
        // The area is captured by value because the editor keeps the function after open() has
        // returned.
        return std::make_unique<ThudlanternEditor> (processor,
                                                    ThudlanternEditor::Environment { settings, [userArea] { return userArea; }, false });
    }

    // The window in a host's window, at a tempo, with release sync as given and the division at
    // 1/16; the release knob and the middle of its face.
    struct OpenWindow
    {
        std::unique_ptr<ThudlanternEditor> editor;
        std::unique_ptr<Testing::HostWindow> host;
        Quillforge::KnobSlider* release;
        juce::Point<float> releaseFace;
    };
    OpenWindow openWithRelease (double bpm, bool sync)
    {
        playAt (bpm);
        setPlain (processor, id::releaseSync, sync ? 1.0f : 0.0f);
        setPlain (processor, id::releaseSyncDivision, 0.0f);
        OpenWindow w { open(), nullptr, nullptr, {} };
        w.host = std::make_unique<Testing::HostWindow> (*w.editor);
        w.editor->timerCallback();
        w.release = w.editor->findKnob (id::release);
        w.releaseFace = w.host->pointOf (*w.release, { w.release->getWidth() / 2, w.release->getHeight() - 50 });
        return w;
    }

    // One block so the processor publishes the play head's tempo, as it does while the host plays.
    void playAt (double bpm)
    {
        tempo.bpm = bpm;
        processor.setPlayHead (&tempo);
        // The bus layout must be in place before prepareToPlay, since JUCE does not allow it to
        // change on a prepared processor.
        processor.setBusesLayout (Testing::makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
        processor.prepareToPlay (48000.0, 256);
        // Four channels hold two stereo pairs. A new AudioBuffer has undefined contents, hence the
        // clear before processing.
        juce::AudioBuffer<float> block (4, 256);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }
};

// A window where nothing moves stops waking on every vertical blank; anything its displays would
// show again brings the blanks back.
TEST_F (EditorWindow, AStillWindowLetsGoOfTheVerticalBlanksUntilSomethingMoves)
{
    ThudlanternEditor editor (processor,
                              ThudlanternEditor::Environment { settings, [] { return juce::Rectangle<int> (0, 0, 1920, 1040); }, true });
    ASSERT_TRUE (editor.followsVerticalBlanks());
    for (int i = 0; i < 120; ++i) // the displays' fades settle
        editor.blanks().blankAt (i / 60.0);
    editor.timerCallback();
    EXPECT_FALSE (editor.followsVerticalBlanks());
    EXPECT_FALSE (editor.getCurveDisplay().pacing().isWatchdogRunning()) << "the window's timer steps it now";
    EXPECT_FALSE (editor.getStatusRow().pacing().isWatchdogRunning());
    for (int i = 0; i < 10; ++i) // still: the timer steps the displays and nothing asks for more
        editor.timerCallback();
    EXPECT_FALSE (editor.followsVerticalBlanks());

    setPlain (processor, id::depth, 20.0f); // the carve's picture changes
    editor.timerCallback();
    EXPECT_TRUE (editor.followsVerticalBlanks());
    EXPECT_TRUE (editor.getCurveDisplay().pacing().isWatchdogRunning());
    EXPECT_TRUE (editor.getStatusRow().pacing().isWatchdogRunning());
}

// The curve display composes its frames on a canvas of its own, with the panel under it: the
// window must look the same as when everything is drawn straight into it, at either density.
TEST_F (EditorWindow, CurveDisplayOnItsCanvasLooksAsDrawnStraightIntoTheWindow)
{
    processor.setBusesLayout (Testing::makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    processor.setRateAndBufferSizeDetails (48000.0, 800);
    processor.prepareToPlay (48000.0, 800);
    processor.getPositions().startRequestedDetection(); // the kick's level is read against a captured kick
    auto editor = open();
    editor->setSize (871, 1169);
    auto& display = editor->getCurveDisplay();
    EXPECT_TRUE (display.isOpaque()) << "the window need not paint the panel under it";

    // A bass under a kick every half second, until the display shows both spectra and their overlap.
    juce::AudioBuffer<float> block (4, 800);
    juce::MidiBuffer midi;
    long n = 0;
    const auto frame = [&] (int i)
    {
        Synthetic::bassUnderKicks (block, n, 800);
        n += 800;
        processor.processBlock (block, midi);
        clock.advance (17);
        processor.getRootCalibrator().timerCallback();
        // The analysers catch up with every block, as they do in real time on a machine that is
        // not loaded: a starved analyser thread would leave the display fading a kick it never
        // saw, and the picture compared below would hold next to nothing of it.
        Testing::waitForFullPass (processor.getKickSpectrumAnalyzer());
        Testing::waitForFullPass (processor.getBassSpectrumAnalyzer().analyser);
        editor->blanks().blankAt (i / 60.0);
    };
    const auto kickPixels = [] (const juce::Image& picture)
    {
        int count = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                count += c.getRed() > c.getBlue() + 40 ? 1 : 0; // the kick's orange
            }
        return count;
    };
    int i = 0;
    for (; i < 600 && ! (display.model().kickVisible && display.model().bassVisible && display.model().overlapVisible); ++i)
        frame (i);
    for (const int end = i + 12; i < end; ++i) // into the kick's decay
        frame (i);
    // How large the kick stands at a given frame depends on the machine's timing (the calibrator's
    // worker, the reference level's decay in real time): play on to a frame where it shows well,
    // so the comparison below is made on a picture that holds it.
    for (const int end = i + 600; i < end && kickPixels (editor->createComponentSnapshot (display.getBounds(), true, 1.0f)) <= 1000; ++i)
        frame (i);
    ASSERT_TRUE (display.model().kickVisible && display.model().bassVisible);

    // The fractional densities are a Windows laptop's usual settings; there the display's edges
    // fall between two of the screen's pixels.
    for (const float density : { 1.0f, 2.0f, 1.25f, 1.5f, 1.75f })
    {
        SCOPED_TRACE (density);
        const auto area = display.getBounds();
        editor->setKeptPictures (true);
        const int canvasPaints = display.paintsOnCanvas();
        const auto onCanvas = editor->createComponentSnapshot (area, true, density);
        EXPECT_EQ (display.paintsOnCanvas(), canvasPaints + 1) << "composed on the canvas";
        editor->setKeptPictures (false);
        const auto straight = editor->createComponentSnapshot (area, true, density);
        editor->setKeptPictures (true);
        ASSERT_EQ (onCanvas.getBounds(), straight.getBounds());

        int largest = 0;
        for (int y = 0; y < straight.getHeight(); ++y)
            for (int x = 0; x < straight.getWidth(); ++x)
            {
                const auto a = onCanvas.getPixelAt (x, y), b = straight.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                      std::abs (a.getBlue() - b.getBlue()) });
            }
        const int spectrum = kickPixels (onCanvas);
        // A coordinate rounded once on the canvas and once in the window may move an edge's
        // coverage by a level; at a fractional density, where the canvas's coordinates are the
        // window's less a whole number of pixels, by two.
        EXPECT_LE (largest, density == std::round (density) ? 1 : 2);
        EXPECT_GT (spectrum, 1000) << "the picture shows the kick";
    }
}

// The full size is 871 x 1169. With no file the expected window is 0.8 of that: 871 * 0.8 = 696.8,
// so 697 wide. When the screen is the limit, the expected height is the user area less 80 pixels:
// 728 - 80 = 648, and 1040 - 80 = 960.
TEST_F (EditorWindow, OpensAtTheScaleTheScreenAndTheSavedFileAllow)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> userArea;
        const char* file; // nullptr: no file
        int width, height;
    };
    // The scale goes in as plain text, so a row can also save something that is not a number.
    const auto saved = [] (const char* scale) {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ThudlanternUI version=\"1\" scale=\"") + scale +
               "\"/>\r\n";
    };
    // A saved 3 is accepted and then shrunk to fit, while 0.2, 4 and abc give the same size as no
    // file. An empty area sets no limit, so a saved 2 opens at the full 1742 x 2338.
    const Case cases[] = {
        { "no file, full HD", { 0, 0, 1920, 1040 }, nullptr, 697, 935 },
        { "no file, small laptop", { 0, 0, 1366, 728 }, nullptr, 483, 648 },
        { "saved 3 does not fit", { 0, 0, 1920, 1040 }, "3", 715, 960 },
        { "saved 1.25 fits", { 0, 0, 3840, 2080 }, "1.2500", 1089, 1461 },
        { "saved 0.2 is ignored", { 0, 0, 1920, 1040 }, "0.2", 697, 935 },
        { "saved 4 is ignored", { 0, 0, 1920, 1040 }, "4", 697, 935 },
        { "saved abc is ignored", { 0, 0, 1920, 1040 }, "abc", 697, 935 },
        { "no display, no file", {}, nullptr, 697, 935 },
        { "no display, saved 2", {}, "2", 1742, 2338 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The rows share one settings path, and a file left by the row before would spoil the rows
        // that expect none.
        settings.deleteFile();
        if (c.file != nullptr)
        {
            // TemporaryFile only picks a path. The folder has to exist before the text can be
            // written.
            settings.getParentDirectory().createDirectory();
            settings.replaceWithText (saved (c.file));
        }
        const auto editor = open (c.userArea);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_FLOAT_EQ (editor->getScale(), (float) c.width / 871.0f);
    }
}

TEST_F (EditorWindow, CurveDisplaySitsOnTheGlassSnappedToWholePixels)
{
    struct Case
    {
        float scale, density;
        juce::Rectangle<int> bounds;
    };
    // The rows fit rounding to physical pixels first and then moving inward to whole logical ones.
    // At scale 0.8 and density 1.5 the left edge, 88 * 0.8 = 70.4, is 105.6 physical pixels; 106
    // of them are 70.67 logical, so the display starts at 71.
    const Case cases[] = {
        { 1.0f, 1.0f, { 88, 194, 695, 322 } },
        { 1.0f, 2.0f, { 88, 194, 695, 321 } }, // bottom edge 515.5 is not a whole pixel: stay inside
                                               // it
        { 0.8f, 1.0f, { 70, 155, 556, 257 } },
        { 0.8f, 1.5f, { 71, 156, 555, 256 } },
        { 2.0f, 1.0f, { 176, 388, 1390, 643 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " at density " + juce::String (c.density));
        EXPECT_EQ (Window::curveDisplayBounds (c.scale, c.density), c.bounds);
    }

    // The window itself derives its scale from its width: a 697-pixel window is 0.80023, not 0.8.
    const auto editor = open();
    // The bounds below hold for this width alone. The small difference in scale matters: 557 x 258
    // here against 556 x 257 for exactly 0.8.
    ASSERT_EQ (editor->getWidth(), 697);
    EXPECT_EQ (editor->getCurveDisplay().getBounds(), Window::curveDisplayBounds (697.0f / 871.0f, 1.0f));
    EXPECT_EQ (editor->getCurveDisplay().getBounds(), juce::Rectangle<int> (70, 155, 557, 258));
    editor->setSize (871, 1169);
    EXPECT_EQ (editor->getCurveDisplay().getBounds(), juce::Rectangle<int> (88, 194, 695, 322));
    EXPECT_FLOAT_EQ (editor->getCurveDisplay().getScale(), 1.0f);
}

TEST_F (EditorWindow, SyncedReleaseKnobSnapsToDivisionsAtTheHostsTempo)
{
    // A quarter note lasts 500 ms at this tempo, so 1/16 is 125 ms, its triplet two thirds of that
    // (83.3) and its dotted form one and a half times (187.5).
    playAt (120.0);
    setPlain (processor, id::releaseSync, 1.0f);
    const auto editor = open();
    editor->timerCallback();
    // The result is dereferenced unchecked, so a missing knob would crash the test instead of
    // failing it.
    auto& knob = *editor->findKnob (id::release);

    struct Case
    {
        double dragTo, snapped;
        const char* text;
        int division;
    };
    // The drags land on both sides of their division, so the nearest one has to win. Division
    // indices follow the parameter's own order, not the length: 0 is 1/16, 1 its triplet and 2 its
    // dotted form, then the same for 1/8.
    const Case cases[] = {
        { 80.0, 83.3, "1/16t", 1 },   { 130.0, 125.0, "1/16", 0 }, { 160.0, 166.7, "1/8t", 4 },
        { 190.0, 187.5, "1/16d", 2 }, { 240.0, 250.0, "1/8", 3 },  { 370.0, 375.0, "1/8d", 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A synchronous notification runs the knob's listeners before setValue returns, so the
        // snapped value can be read straight away.
        knob.setValue (c.dragTo, juce::sendNotificationSync);
        EXPECT_NEAR (knob.getValue(), c.snapped, 1e-4); // the knob keeps tenths of a millisecond
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), c.text);
        EXPECT_EQ ((int) plainValue (processor, id::releaseSyncDivision), c.division);
    }
}

TEST_F (EditorWindow, SyncedDivisionBeyondTheKnobsRangeHoldsTheKnobAtItsEnd)
{
    playAt (60.0);
    setPlain (processor, id::releaseSync, 1.0f);
    setPlain (processor, id::releaseSyncDivision, 5.0f); // 1/8d: 750 ms at 60 BPM
    const auto editor = open();
    editor->timerCallback();
    auto& knob = *editor->findKnob (id::release);
    // The knob stops at 375 ms, which at 60 BPM is 1/16d (250 * 1.5). The text names the time the
    // knob shows, not the stored 1/8d.
    EXPECT_DOUBLE_EQ (knob.getValue(), 375.0);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "1/16d");
    // A second tick would reveal the held position being written back: 375 ms is division 2 here,
    // and the stored 5 must survive.
    editor->timerCallback();
    EXPECT_EQ ((int) plainValue (processor, id::releaseSyncDivision), 5) << "only moving the knob changes the division";
}

// With sync on, the release knob shows note values and takes them: typed note values and numbers
// of milliseconds pick a division, each inside one gesture on the division; other text changes
// nothing.
TEST_F (EditorWindow, SyncedReleaseKnobTakesTypedNoteValues)
{
    Gestures gestures (processor);
    struct Case
    {
        double bpm;
        const char* typed;
        int division; // from "1/16" (0)
        const char* shown;
    };
    const Case cases[] = {
        { 120.0, "1/8d", 5, "1/8d" },
        { 120.0, "1/16T", 1, "1/16t" },
        { 120.0, " 1 / 8 ", 3, "1/8" },
        { 120.0, "1/16D", 2, "1/16d" },
        { 120.0, "2/16", 3, "1/8" },     // the same length as 1/8
        { 120.0, "1/4", 5, "1/8d" },     // longer than any division: the longest
        { 120.0, "1/32", 1, "1/16t" },   // shorter than any: the shortest
        { 120.0, "250", 3, "1/8" },      // a number is milliseconds, as it always was
        { 120.0, "190 ms", 2, "1/16d" }, // 187.5 ms
        { 120.0, "loud", 0, "1/16" },    // not a value: nothing changes
        { 120.0, "1/0", 0, "1/16" },
        { 120.0, "1/8x", 0, "1/16" },
        { 120.0, "", 0, "1/16" },
        // At 60 BPM 1/8d is 750 ms, beyond the knob's 375: typed, it is still 1/8d (the knob then
        // rests at its end, whose nearest division it shows).
        { 60.0, "1/8d", 5, "1/16d" },
        { 60.0, "1000", 5, "1/16d" }, // nearest to 1000 ms is 750, not the knob's 375
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typed) + " at " + juce::String (c.bpm));
        auto window = openWithRelease (c.bpm, true);
        auto& knob = *window.release;
        auto& host = *window.host;
        ASSERT_EQ (knob.getValueLabel()->getText(), "1/16");

        host.doubleClick (window.releaseFace);
        auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE (field, nullptr);
        field->selectAll();
        host.type (c.typed);
        host.press (juce::KeyPress (juce::KeyPress::returnKey));
        Testing::pumpMessages();

        EXPECT_EQ ((int) plainValue (processor, id::releaseSyncDivision), c.division);
        EXPECT_EQ (knob.getValueLabel()->getText(), c.shown);
        EXPECT_EQ (gestures.open[id::releaseSyncDivision], 0);
        window.editor->timerCallback(); // the knob follows the division as it does every tick
        EXPECT_EQ ((int) plainValue (processor, id::releaseSyncDivision), c.division);
        EXPECT_EQ (knob.getValueLabel()->getText(), c.shown);
    }
}

// Alt-click sets the knob's default: with sync on, the division's default (1/8d), not the
// division nearest to the release time's default of 20 ms; one gesture on the division either way.
TEST_F (EditorWindow, AltClickOnTheReleaseKnobSetsTheDefaultOfWhatItShows)
{
    Gestures gestures (processor);
    struct Case
    {
        double bpm;
        bool sync;
        const char* shown;
    };
    for (const auto& c : { Case { 120.0, true, "1/8d" }, Case { 60.0, true, "1/16d" }, Case { 120.0, false, "20.0 ms" } })
    {
        SCOPED_TRACE (juce::String (c.bpm) + (c.sync ? " synced" : " in ms"));
        setPlain (processor, id::release, 200.0f);
        auto window = openWithRelease (c.bpm, c.sync);
        auto& knob = *window.release;
        const auto face = window.releaseFace;

        int begun = 0;
        struct Begins : juce::AudioProcessorListener
        {
            int& count;
            explicit Begins (int& c) : count (c) {}
            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
            void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++count; }
        } begins (begun);
        processor.addListener (&begins);
        window.host->mouseDown (face, juce::ModifierKeys::altModifier);
        window.host->mouseUp (face, juce::ModifierKeys::altModifier);
        processor.removeListener (&begins);

        EXPECT_EQ (begun, 1);
        EXPECT_EQ ((int) plainValue (processor, id::releaseSyncDivision), c.sync ? 5 : 0);
        EXPECT_FLOAT_EQ (plainValue (processor, id::release), c.sync ? 200.0f : 20.0f);
        EXPECT_EQ (knob.getValueLabel()->getText(), c.shown);
        EXPECT_EQ (gestures.open[id::releaseSyncDivision], 0);
        EXPECT_EQ (gestures.open[id::release], 0);
    }
}

TEST_F (EditorWindow, ReleaseGestureFollowsTheKnobAcrossASyncSwitchAndEndsWithTheWindow)
{
    // Declared before the editor so that it is still listening when the editor is destroyed.
    Gestures gestures (processor);
    auto editor = open();
    auto& knob = *editor->findKnob (id::release);

    // onDragStart is called directly, without a mouse, so the gesture the slider attachment would
    // open is begun by hand on the next line.
    knob.onDragStart();
    processor.getParameterTree().getParameter (id::release)->beginChangeGesture(); // what the attachment does
    setPlain (processor, id::releaseSync, 1.0f);                                   // automation flips sync mid-drag
    // The tick has to hand the open gesture over: end it on the release (1 to 0) and begin it on
    // the division (0 to 1). The host then sees exactly one of the two held.
    editor->timerCallback();
    EXPECT_EQ (gestures.open[id::release], 0);
    EXPECT_EQ (gestures.open[id::releaseSyncDivision], 1);

    setPlain (processor, id::releaseSync, 0.0f); // and back, still mid-drag
    editor->timerCallback();
    EXPECT_EQ (gestures.open[id::releaseSyncDivision], 0);
    EXPECT_EQ (gestures.open[id::release], 1);

    setPlain (processor, id::releaseSync, 1.0f);
    editor->timerCallback();
    EXPECT_EQ (gestures.open[id::release], 0);
    EXPECT_EQ (gestures.open[id::releaseSyncDivision], 1);
    // Destroying the editor must end the gesture it still holds, or the host would go on treating
    // the division as being dragged.
    editor.reset(); // the window closes in the middle of the drag
    EXPECT_EQ (gestures.open[id::releaseSyncDivision], 0);
}

// Sync on and off again hands the knob back to the release time: it shows what the parameter
// holds, and the switch back moves neither the release nor the division.
TEST_F (EditorWindow, ReleaseKnobShowsTheParameterAgainAfterSyncIsSwitchedOff)
{
    playAt (120.0);
    const auto editor = open();
    auto& knob = *editor->findKnob (id::release);
    // None of these is a division at 120 BPM: 20 lies below the shortest (83.3), 120 is near 125
    // and 200 near 187.5. A snapped value leaking into the release would therefore show.
    for (const float ms : { 20.0f, 120.0f, 200.0f })
    {
        SCOPED_TRACE (ms);
        setPlain (processor, id::release, ms);
        const auto division = plainValue (processor, id::releaseSyncDivision);
        setPlain (processor, id::releaseSync, 1.0f);
        // Both switches need their own tick. With one tick at the end the editor would not see
        // that sync had been on.
        editor->timerCallback();
        setPlain (processor, id::releaseSync, 0.0f);
        editor->timerCallback();
        EXPECT_NEAR (plainValue (processor, id::release), ms, 1e-3);
        EXPECT_NEAR (knob.getValue(), ms, 1e-3);
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), juce::String (ms, 1) + " ms");
        EXPECT_EQ (plainValue (processor, id::releaseSyncDivision), division);
    }
}

TEST_F (EditorWindow, CornerDragShowsAStillPictureUntilItPausesAndKeepsTheNewScale)
{
    auto editor = open();
    // Puts the editor in a desktop window of its own, which gives it a native peer.
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_NE (editor->getPeer(), nullptr);
    auto* corner = editor->resizableCorner.get();
    ASSERT_NE (corner, nullptr);
    auto& cover = editor->getResizeCover();
    auto& listener = editor->getCornerListener();
    const auto press = Testing::mouseAt (*corner, {}, {});

    // Pressing takes the picture but does not show it, so a click without a drag leaves the window
    // as it is.
    listener.mouseDown (press);
    EXPECT_TRUE (cover.hasSnapshot());
    EXPECT_FALSE (cover.isVisible());

    // Every step of the drag lays the window out under an opaque still picture in front of it, and
    // the real window only shows once the steps stop for the settle time.
    for (int width : { 720, 760, 800 })
    {
        editor->setSize (width, juce::roundToInt (width / Window::aspectRatio));
        EXPECT_TRUE (cover.isVisible());
        EXPECT_TRUE (cover.isOpaque());
        EXPECT_EQ (cover.getBounds(), editor->getLocalBounds());
        // Children are ordered back to front, so a lower index means behind the cover.
        for (auto* child : editor->getChildren()) // only the corner itself stays above it
        {
            if (child != &cover && child != corner)
            {
                EXPECT_LT (editor->getIndexOfChildComponent (child), editor->getIndexOfChildComponent (&cover));
            }
        }
        // The full settle time is pending again after this step, so the cover stays up while steps
        // keep coming.
        EXPECT_EQ (cover.pendingTimerMs(), ResizeStandIn::kSettleMs);
    }
    // The cover's timer has two stages. The first call hides the cover, drops the picture and
    // starts the recapture delay; the second takes a new picture.
    cover.timerCallback(); // the drag paused
    EXPECT_FALSE (cover.isVisible());
    EXPECT_FALSE (cover.hasSnapshot());
    EXPECT_EQ (cover.pendingTimerMs(), ResizeStandIn::kRecaptureMs);
    cover.timerCallback();
    EXPECT_TRUE (cover.hasSnapshot()) << "a fresh picture for the drag's next step";

    listener.mouseUp (press);
    EXPECT_FALSE (cover.isVisible());
    EXPECT_FALSE (cover.hasSnapshot());
    ASSERT_TRUE (loadSavedScale (settings).has_value());
    EXPECT_FLOAT_EQ (*loadSavedScale (settings), 0.9185f); // 800 / 871 with four decimals

    // With the file gone, its existence afterwards tells whether the second press and release
    // saved anything.
    settings.deleteFile();
    listener.mouseDown (press);
    listener.mouseUp (press);
    EXPECT_FALSE (settings.exists()) << "a drag that ends at the same width writes nothing";
    editor->removeFromDesktop();
}

// A corner drag keeps the window's bottom-right corner on the display's usable area, at the
// window's aspect ratio; the numbers are a window at (100, 50) on a 1920 x 1200 screen whose
// taskbar leaves 1160 rows.
TEST_F (EditorWindow, CornerDragStaysOnTheDisplaysUsableArea)
{
    const juce::Rectangle<int> area (0, 0, 1920, 1160);
    struct Case
    {
        const char* what;
        juce::Rectangle<int> current, proposed, userArea, result;
    };
    const Case cases[] = {
        { "fits: as proposed", { 100, 50, 697, 935 }, { 100, 50, 800, 1074 }, area, { 100, 50, 800, 1074 } },
        { "too tall: the tallest that fits", { 100, 50, 697, 935 }, { 100, 50, 1143, 1534 }, area, { 100, 50, 827, 1110 } },
        { "exactly to the bottom edge", { 100, 50, 697, 935 }, { 100, 50, 827, 1110 }, area, { 100, 50, 827, 1110 } },
        { "too wide: the widest that fits", { 1300, 0, 500, 671 }, { 1300, 0, 700, 940 }, area, { 1300, 0, 620, 832 } },
        { "a display to the right and lower",
          { 2000, 300, 697, 935 },
          { 2000, 300, 900, 1208 },
          { 1920, 200, 1920, 1160 },
          { 2000, 300, 790, 1060 } },
        { "too big already: shrinks", { 100, 50, 1200, 1611 }, { 100, 50, 1100, 1476 }, area, { 100, 50, 1100, 1476 } },
        { "too big already: does not grow or jump", { 100, 50, 1200, 1611 }, { 100, 50, 1300, 1745 }, area, { 100, 50, 1200, 1611 } },
        { "hanging below the edge: stays", { 100, 1100, 697, 935 }, { 100, 1100, 800, 1074 }, area, { 100, 1100, 697, 935 } },
        { "hanging below the edge: may shrink", { 100, 1100, 697, 935 }, { 100, 1100, 500, 671 }, area, { 100, 1100, 500, 671 } },
        { "no display known: as proposed", { 100, 50, 697, 935 }, { 100, 50, 1143, 1534 }, {}, { 100, 50, 1143, 1534 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = Window::limitCornerDrag (c.proposed, c.current, c.userArea);
        EXPECT_EQ (r, c.result) << r.toString();
    }

    // Through the corner itself, in a host's window at (100, 50) on that screen, dragged far down.
    settings.deleteFile();
    auto editor =
        std::make_unique<ThudlanternEditor> (processor, ThudlanternEditor::Environment { settings, [area] { return area; }, false });
    Testing::HostWindow host (*editor, { 100, 50 });
    ASSERT_EQ (editor->getScreenBounds(), juce::Rectangle<int> (100, 50, 697, 935));
    auto* corner = editor->resizableCorner.get();
    ASSERT_NE (corner, nullptr);
    const auto grip = host.pointOf (*corner, { 10, 10 });
    host.mouseDown (grip);
    for (int dy = 100; dy <= 900; dy += 100)
    {
        host.mouseDrag (grip + juce::Point<float> (0.8f * dy, (float) dy));
        EXPECT_TRUE (area.contains (editor->getScreenBounds())) << dy << ": " << editor->getScreenBounds().toString();
    }
    EXPECT_EQ (editor->getScreenBounds(), juce::Rectangle<int> (100, 50, 827, 1110)) << "as large as fits";
    host.mouseUp (grip + juce::Point<float> (720, 900));
    ASSERT_TRUE (loadSavedScale (settings).has_value());
    EXPECT_FLOAT_EQ (*loadSavedScale (settings), 0.9495f) << "the scale kept is the window's, 827 / 871";

    // The limit holds during a drag only: a size set by code (a host) is held to the resize
    // limits alone.
    editor->setBoundsConstrained ({ 0, 0, 1143, 1534 });
    EXPECT_EQ (editor->getWidth(), 1143);
}

// The resize corner is drawn as ridges of the panel's warm ink, not the framework's grey grip, and
// keeps the framework's place and size.
TEST_F (EditorWindow, ResizeCornerIsDrawnInThePanelsInk)
{
    auto editor = open();
    editor->setSize (871, 1169);
    auto* corner = editor->resizableCorner.get();
    ASSERT_NE (corner, nullptr);
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (871 - 18, 1169 - 18, 18, 18));
    // getComponentAt finds nothing in an invisible component. The point is two pixels in from the
    // bottom right, inside the triangle where JUCE's corner accepts the mouse.
    editor->setVisible (true);
    EXPECT_EQ (editor->getComponentAt (871 - 2, 1169 - 2), corner);

    for (const float density : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (density);
        const auto area = corner->getBounds();
        // Two pictures of the same area, with and without the corner, separate its own pixels from
        // the panel behind it.
        const auto with = editor->createComponentSnapshot (area, true, density);
        corner->setVisible (false);
        const auto without = editor->createComponentSnapshot (area, true, density);
        corner->setVisible (true);

        int changed = 0, grey = 0;
        for (int y = 0; y < with.getHeight(); ++y)
            for (int x = 0; x < with.getWidth(); ++x)
            {
                const auto a = with.getPixelAt (x, y), b = without.getPixelAt (x, y);
                // Smaller brightness differences are not counted as part of the corner.
                if (std::abs (a.getBrightness() - b.getBrightness()) > 0.03f)
                {
                    ++changed;
                    const bool neutral = std::abs (a.getRed() - a.getGreen()) < 6 && std::abs (a.getGreen() - a.getBlue()) < 6;
                    if (neutral && a.getBrightness() > 0.4f)
                        ++grey;
                }
            }
        // The pixel count grows with the square of the density: more than 12 at density 1, more
        // than 48 at 2.
        EXPECT_GT (changed, (int) (12 * density * density)) << "the ridges show";
        EXPECT_EQ (grey, 0) << "no light grey of the framework's grip";
    }
}

// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo; the letters alone do nothing. Keys may come as
// letters of either case or as the control characters Ctrl makes of them.
TEST_F (EditorWindow, UndoAndRedoKeys)
{
    const auto editor = open();
    Testing::turnWithGesture (processor, id::depth, 18.0f);
    Testing::pumpMessages();

    const auto ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool used;
        float depthAfter; // in this order, from 18 after one step
    };
    const Case cases[] = {
        { "z alone", juce::KeyPress ('z'), false, 18.0f },
        { "ctrl+z", juce::KeyPress ('z', ctrl, 0), true, 0.0f },
        { "ctrl+shift+Z", juce::KeyPress ('Z', ctrl | shift, 0), true, 18.0f },
        { "ctrl+z as a control character", juce::KeyPress (26, ctrl, 0), true, 0.0f },
        { "ctrl+y", juce::KeyPress ('y', ctrl, 0), true, 18.0f },
        { "ctrl+Z", juce::KeyPress ('Z', ctrl, 0), true, 0.0f },
        { "y alone", juce::KeyPress ('y'), false, 0.0f },
        { "ctrl+shift+y", juce::KeyPress ('Y', ctrl | shift, 0), false, 0.0f },
        { "ctrl+y as a control character", juce::KeyPress (25, ctrl, 0), true, 18.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (editor->keyPressed (c.key), c.used);
        EXPECT_FLOAT_EQ (plainValue (processor, id::depth), c.depthAfter);
    }
}

TEST_F (EditorWindow, MaxToggleMirrorsTheProcessorAndTogglesIt)
{
    const auto editor = open();
    auto& toggle = editor->getMaxToggle();
    EXPECT_FALSE (toggle.getToggleState());
    processor.toggleMax(); // the status row's A/B or a host
    editor->timerCallback();
    EXPECT_TRUE (toggle.getToggleState());
    // triggerClick only posts a message, so the click happens while the messages are pumped.
    toggle.triggerClick();
    Testing::pumpMessages();
    EXPECT_FALSE (processor.isMaxEnabled());
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (EditorWindow, FallbackShadeRunsFromALightTopToTheFillColourAtTheBottom)
{
    // The argument is the height as a fraction, 0 at the top and 1 at the bottom. The shade does
    // not run in a straight line: red is 48, 35 and 28 at the top, middle and bottom, where a line
    // would pass 38.
    EXPECT_EQ (ThudlanternEditor::fallbackShade (1.0f), juce::Colour (0xff1c1714));
    EXPECT_EQ (ThudlanternEditor::fallbackShade (0.5f), juce::Colour (0xff231d19));
    const auto top = ThudlanternEditor::fallbackShade (0.0f);
    EXPECT_EQ (top, juce::Colour ((juce::uint8) 48, (juce::uint8) 43, (juce::uint8) 39)); // 6 % towards white
}
} // namespace
} // namespace Thudlantern
