/*
 * Drives the editor's displays against a real ThudlanternProcessor by calling their mouse
 * handlers, frame() and poll() directly, then reads back parameters, repaint requests and shown
 * values. The fixture listens to the processor and counts change gestures, so a test can show that
 * an edit opens each gesture once and closes it, even when the component is destroyed halfway.
 * Tests that need audio call prepare() and then runBlock(), which publishes the values the
 * displays read. Frame times are passed in by hand, so fades and pacing do not depend on the real
 * clock.
 */
#include "Editor/Curve/CurveDisplay.h"
#include "Editor/Shape/RootJogLabel.h"
#include "Editor/Shape/ShapeDisplay.h"
#include "Editor/Timing/SyncDivision.h"
#include "Editor/TopRow/DisplayTopRow.h"
#include "support/MouseEvents.h"
#include "support/ProcessorHarness.h"
#include "Analysis/Root/SimulatedClock.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
using Testing::mouseAt;
using Testing::plainValue;
using Testing::setPlain;

// Counts the change gestures the host would see, per parameter.
struct GestureCounter : juce::AudioProcessorListener
{
    // Begins minus ends for each parameter index. An entry stays at 0 once its gesture is closed;
    // an end without a begin leaves -1, which allClosed() also rejects.
    std::map<int, int> open;
    int begun = 0, ended = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++begun;
        ++open[index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++ended;
        --open[index];
    }
    bool allClosed() const
    {
        // Also true before any gesture has begun, so the tests check the begun count or an open
        // gesture as well.
        return std::all_of (open.begin(), open.end(), [] (const auto& o) { return o.second == 0; });
    }
};

// The member order matters: the processor is built from the clock's function, so the clock comes
// first and is destroyed last. The gesture counter dies before the processor, which is why
// TearDown() has to take it off the listener list.
struct Fixture : ::testing::Test
{
    SimulatedClock clock;
    ThudlanternProcessor processor { clock.function(), juce::File() };
    GestureCounter gestures;
    void SetUp() override { processor.addListener (&gestures); }
    void TearDown() override { processor.removeListener (&gestures); }

    void prepare (const juce::AudioChannelSet& sidechain = juce::AudioChannelSet::stereo())
    {
        // The bus layout is set before prepareToPlay(), so that the processor prepares for the
        // channels it will get. The block size of 256 matches the blocks runBlock() sends.
        processor.setBusesLayout (Testing::makeLayout (juce::AudioChannelSet::stereo(), sidechain));
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
    }
    void runBlock (float kickLevel = 0.5f)
    {
        // The buffer follows the current layout. Channels 0 and 1 are the stereo main input and
        // stay silent; the signal goes to the sidechain channels from 2 up. The sine covers 0.01 ×
        // 255 = 2.55 radians, less than half a cycle, and passes its top near sample 157, so the
        // block peaks at about kickLevel.
        juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), 256);
        block.clear();
        for (int ch = 2; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < 256; ++i)
                block.setSample (ch, i, kickLevel * std::sin (0.01f * (float) i));
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }
};

using CurveDisplayTest = Fixture;

TEST_F (CurveDisplayTest, DragOfFourTenthsOfTheWidthIsOneOctaveInOneGesture)
{
    CurveDisplay display (processor, nullptr, nullptr);
    display.setBounds (0, 0, 695, 390);
    setPlain (processor, ParamIds::root, 9); // A2, 110 Hz
    setPlain (processor, ParamIds::oct, 1);
    setPlain (processor, ParamIds::tune, 0);
    const double start = processor.getRootFrequencyHz();
    // Taken after the parameters are set up, so that only gestures from the drag are counted.
    const int begunBefore = gestures.begun;

    const juce::Point<float> down { 200, 150 };
    display.mouseDown (mouseAt (display, down, down));
    EXPECT_TRUE (display.isDragging());
    display.mouseDrag (mouseAt (display, down + juce::Point<float> (0.2f * 695, 0), down));
    // The pointer is now 278 px right of the press, which lowers the root by one octave, from 110
    // to 55 Hz. The move comes in two events, so the total must count from the press and the
    // second event must not open the gestures again.
    display.mouseDrag (mouseAt (display, down + juce::Point<float> (0.4f * 695, 0), down));
    EXPECT_NEAR (processor.getRootFrequencyHz(), start / 2.0, 1e-3);
    EXPECT_EQ (juce::roundToInt (plainValue (processor, ParamIds::root)), 9);
    EXPECT_EQ (juce::roundToInt (plainValue (processor, ParamIds::oct)), 0); // A1
    display.mouseUp (mouseAt (display, down + juce::Point<float> (0.4f * 695, 0), down));
    EXPECT_EQ (gestures.begun - begunBefore, 3); // root, oct and tune, once each
    EXPECT_TRUE (gestures.allClosed());
}

TEST_F (CurveDisplayTest, ClosingMidDragOrMidWheelEndsEveryGesture)
{
    for (const bool wheel : { false, true })
    {
        {
            // The display lives only in this inner scope and gets no mouseUp, so its destructor
            // has to close what the press or the wheel step left open. A wheel step has no release
            // event, and its gesture is still open right after the event.
            CurveDisplay display (processor, nullptr, nullptr);
            display.setBounds (0, 0, 695, 390);
            const juce::Point<float> at { 300, 150 };
            if (wheel)
                display.mouseWheelMove (mouseAt (display, at, at), juce::MouseWheelDetails { 0, 1.0f, false, false, false });
            else
                display.mouseDown (mouseAt (display, at, at));
            EXPECT_FALSE (gestures.allClosed()) << wheel;
        }
        EXPECT_TRUE (gestures.allClosed()) << wheel;
    }
}

TEST_F (CurveDisplayTest, OnlyOneDisplayReadsTheAnalysers)
{
    auto first = std::make_unique<CurveDisplay> (processor, nullptr, nullptr);
    CurveDisplay second (processor, nullptr, nullptr);
    EXPECT_TRUE (first->readsAnalysers());
    EXPECT_FALSE (second.readsAnalysers());
    first.reset();
    // The second display still exists here, yet the third one gets the claim: a display that was
    // refused does not take over when the claim comes free.
    CurveDisplay third (processor, nullptr, nullptr); // the claim is free again
    EXPECT_TRUE (third.readsAnalysers());
}

TEST_F (CurveDisplayTest, NoSidechainDimsAndSaysSo)
{
    // prepare() is not called, so the processor has had no sidechain block. The text and full
    // dimming must be there straight after construction, before any frame.
    CurveDisplay display (processor, nullptr, nullptr);
    EXPECT_EQ (display.statusLine(), "NO SIDECHAIN SELECTED");
    EXPECT_FLOAT_EQ (display.model().noSidechainAmount, 1.0f);
}

TEST_F (CurveDisplayTest, PacedBlanksRepaintEverySecondFrameAt120Hz)
{
    // The dispatcher and the pacer are declared before the displays that hold pointers to them, so
    // they are destroyed after them.
    VBlankDispatcher blanks ([] { return 0.0; });
    FramePacer pacer;
    DisplayTopRow row (processor, &blanks, &pacer);
    CurveDisplay display (processor, &blanks, &pacer);
    for (int i = 0; i < 40; ++i)
        blanks.blankAt (i / 120.0);
    // One pacer, two displays: still every second blank, not every fourth.
    EXPECT_EQ (pacer.divisor(), 2);
}

TEST_F (CurveDisplayTest, AnIdleDisplayPaintsNothing)
{
    CurveDisplay display (processor, nullptr, nullptr);
    display.setBounds (0, 0, 695, 390);
    for (int i = 0; i < 120; ++i) // the fades settle
        display.frame (i / 60.0);
    // Counting starts after 120 frames, two seconds of display time; fades before that may ask for
    // repaints.
    const int settled = display.pacing().paintRequests();
    for (int i = 120; i < 180; ++i)
        display.frame (i / 60.0);
    EXPECT_EQ (display.pacing().paintRequests(), settled);

    setPlain (processor, ParamIds::depth, 20); // a change shows on the next frame
    // 3.0 s is frame 180 at 60 per second, the next one in the sequence. The depth change must
    // cost exactly one more request.
    display.frame (3.0);
    EXPECT_EQ (display.pacing().paintRequests(), settled + 1);
}

// A frame where only the curves move repaints the plot and leaves the strip under it alone; a
// change the strip or the carve shows repaints everything.
TEST_F (CurveDisplayTest, MovingCurvesRepaintOnlyThePlot)
{
    // The sidechain has to be running first. Without it the display would already be dimmed, and
    // switching bypass on would not start the fade this test needs; the assertion below checks
    // that starting point.
    prepare();
    runBlock();
    CurveDisplay display (processor, nullptr, nullptr);
    display.setBounds (0, 0, 695, 390);
    for (int i = 0; i < 120; ++i)
        display.frame (i / 60.0);
    ASSERT_FLOAT_EQ (display.model().inactiveAmount, 0.0f);

    setPlain (processor, ParamIds::bypass, 1); // the curves fade toward the beige
    display.frame (2.0 + 1 / 60.0);
    // This frame falls within the fade, so the curves have moved but nothing on the strip has. The
    // area must run from the top edge past the plot's bottom and still end above the strip's label
    // and button.
    const auto plotOnly = display.pacing().lastRepaintArea();
    EXPECT_EQ (plotOnly, display.plotArea());
    EXPECT_EQ (plotOnly.getY(), 0);
    EXPECT_GE ((float) plotOnly.getBottom(), display.plot().bottom());
    EXPECT_LT (plotOnly.getBottom(), display.rootLabel.getY());
    EXPECT_LT (plotOnly.getBottom(), display.autoDetectButton.getY());

    setPlain (processor, ParamIds::depth, 20);
    // A change to the carve needs the whole display, even when it comes on the frame after a
    // plot-only repaint.
    display.frame (2.0 + 2 / 60.0);
    EXPECT_EQ (display.pacing().lastRepaintArea(), display.getLocalBounds());
}

using RootJogTest = Fixture;

TEST_F (RootJogTest, DragStepsAndClamps)
{
    struct Case
    {
        int startIndex;
        float dy;
        int index;
    };
    // The index is octave × 12 + note, from 0 to 35. Steps are not even around the press: 1 px up
    // already gives the next note, 9 px down gives none and 10 px down gives one. The last two
    // cases would run past the ends, as 50 px up from 34 is more than one step, and must stop at 0
    // and 35.
    for (const auto c : { Case { 9, -1, 10 }, Case { 9, 9, 9 }, Case { 9, 10, 8 }, Case { 0, 200, 0 }, Case { 34, -50, 35 } })
    {
        RootJogLabel label (processor);
        label.setBounds (0, 0, 80, 32);
        setPlain (processor, ParamIds::root, (float) (c.startIndex % 12));
        setPlain (processor, ParamIds::oct, (float) (c.startIndex / 12));
        const int begunBefore = gestures.begun;
        const juce::Point<float> down { 20, 16 };
        label.mouseDown (mouseAt (label, down, down));
        label.mouseDrag (mouseAt (label, down + juce::Point<float> (0, c.dy), down));
        EXPECT_EQ (label.currentIndex(), c.index) << c.startIndex << " " << c.dy;
        label.mouseUp (mouseAt (label, down + juce::Point<float> (0, c.dy), down));
        // Root, octave and tune each open one gesture, even in the case where the drag ends on the
        // note it started from.
        EXPECT_EQ (gestures.begun - begunBefore, 3);
        EXPECT_TRUE (gestures.allClosed());
    }
}

TEST_F (RootJogTest, TypedNotesAreOneGestureAndBadTextChangesNothing)
{
    RootJogLabel label (processor);
    setPlain (processor, ParamIds::root, 0);
    setPlain (processor, ParamIds::oct, 1);
    int begun = gestures.begun;
    // Lower case is accepted and shown in upper case. The jump from C2 to G#3 changes both note
    // and octave, but stays one gesture per parameter.
    label.commitText ("g#3");
    EXPECT_EQ (label.currentText(), "G#3");
    EXPECT_EQ (gestures.begun - begun, 3);
    EXPECT_TRUE (gestures.allClosed());

    begun = gestures.begun;
    // In order: no such note, a note above the top one (3 × 12 + 9 = 45, past 35), a flat
    // spelling, and a note without its octave. Rejected text must not even open a gesture, or the
    // host could record an edit that changed nothing.
    for (const char* bad : { "H2", "A4", "Bb2", "A" })
    {
        label.commitText (bad);
        EXPECT_EQ (label.currentText(), "G#3") << bad;
    }
    EXPECT_EQ (gestures.begun, begun);
}

// A framework text box keeps the framework polling the mouse even while hidden: the label has one
// only while the user types.
TEST_F (RootJogTest, TheTextBoxExistsOnlyWhileTheUserTypes)
{
    RootJogLabel label (processor);
    label.setBounds (0, 0, 80, 32);
    EXPECT_FALSE (label.hasTextBox());
    const juce::Point<float> at { 20, 16 };
    label.mouseDoubleClick (mouseAt (label, at, at));
    EXPECT_TRUE (label.isEditing());
    label.commitText ("D2");
    EXPECT_EQ (label.currentText(), "D2");
    EXPECT_FALSE (label.isEditing());
    // Editing ends as soon as the text is committed, but the box may remain until pending messages
    // have run, so its absence is checked only after pumping them.
    Testing::pumpMessages();
    EXPECT_FALSE (label.hasTextBox());

    // Typed again straight after, before the old box has gone: the new typing keeps its box.
    label.mouseDoubleClick (mouseAt (label, at, at));
    label.commitText ("E2");
    label.mouseDoubleClick (mouseAt (label, at, at));
    // Removal of the box from the E2 edit may still be pending here; running it must not take away
    // the box that the new edit uses.
    Testing::pumpMessages();
    EXPECT_TRUE (label.isEditing());
    EXPECT_TRUE (label.hasTextBox());
}

TEST_F (RootJogTest, ClosingMidJogEndsTheGesture)
{
    {
        // No mouseUp follows, so the label's destructor has to end the gestures.
        RootJogLabel label (processor);
        const juce::Point<float> down { 20, 16 };
        label.mouseDown (mouseAt (label, down, down));
        label.mouseDrag (mouseAt (label, down + juce::Point<float> (0, -25), down));
        EXPECT_FALSE (gestures.allClosed());
    }
    EXPECT_TRUE (gestures.allClosed());
}

using ShapeDisplayTest = Fixture;

TEST_F (ShapeDisplayTest, SyncedReleaseUsesTheTempoTheProcessorPublished)
{
    // The processor keeps only a pointer to this local play head and outlives it, so the pointer
    // is cleared later in the test.
    Testing::TestPlayHead playHead;
    playHead.bpm = 90.0;
    processor.setPlayHead (&playHead);
    prepare();
    setPlain (processor, ParamIds::releaseSync, 1);
    setPlain (processor, ParamIds::releaseSyncDivision, 3); // 1/8
    // The tempo reaches the meters while a block is processed, so a block has to run before the
    // display can use it. An eighth note at 90 BPM lasts 60000 / 90 / 2 = 333.3 ms.
    runBlock();
    ASSERT_DOUBLE_EQ (processor.getMeters().tempoBpm.load(), 90.0);

    ARShapeDisplay shape (processor);
    auto* release = processor.getParameterTree().getParameter (ParamIds::release);
    EXPECT_FLOAT_EQ (shape.releaseValue(), release->convertTo0to1 (divisionToMs (3, 90.0)));

    // The play head going away leaves the engine on the last tempo, and the display with it.
    processor.setPlayHead (nullptr);
    runBlock();
    EXPECT_FLOAT_EQ (shape.releaseValue(), release->convertTo0to1 (divisionToMs (3, 90.0)));

    setPlain (processor, ParamIds::releaseSync, 0);
    // With sync off the shape goes back to the release parameter itself. poll() reports this
    // change once and stores it, so the second call returns false.
    EXPECT_TRUE (shape.poll());
    EXPECT_FLOAT_EQ (shape.releaseValue(), release->getValue());
    EXPECT_FALSE (shape.poll()); // nothing changed: no repaint
}

using TopRowTest = Fixture;

TEST_F (TopRowTest, ButtonsMirrorTheProcessor)
{
    DisplayTopRow row (processor, nullptr, nullptr);
    EXPECT_FALSE (row.undoButton.isEnabled()); // a fresh instance: only the current state
    EXPECT_FALSE (row.redoButton.isEnabled());
    EXPECT_TRUE (row.deltaButton.isEnabled());

    setPlain (processor, ParamIds::bypass, 1);
    // The buttons pick up the processor's state in frame(), not at the moment the parameter
    // changes. Delta is unavailable while bypass is on.
    row.frame (0.0);
    EXPECT_TRUE (row.bypassButton.lit);
    EXPECT_FALSE (row.deltaButton.isEnabled());
}

TEST_F (TopRowTest, LevelsComeFromThePublishedPeaksAndHeadroomBlanksWhenStale)
{
    // The row reads this variable through the lambda, so the test sets the age of the last block
    // by adding milliseconds. The seconds passed to frame() are a separate time.
    std::uint32_t now = 10000;
    DisplayTopRow row (processor, nullptr, nullptr, [&now] { return now; });
    prepare();
    runBlock (1.0f);
    for (int i = 0; i < 20; ++i)
    {
        now += 16;
        row.frame (i / 60.0);
    }
    EXPECT_GT (row.levels().kickShown, -48.0f);
    // No block for more than 200 ms: both targets fall to the floor; the headroom shows a dash.
    now += 600;
    row.frame (1.0);
    // Checks the target and not the shown level, since the meter may still be on its way down
    // after a single frame.
    EXPECT_FLOAT_EQ (row.levels().kickTarget, -48.0f);
    EXPECT_EQ (row.headroomText(), juce::String::fromUTF8 ("\xe2\x80\x93"));
}
} // namespace
} // namespace Thudlantern
