// Where detections put the carve: sub and punch positions through the processor.
#include "Analysis/Root/NoteMapping.h"
#include "Processor/ParameterIds.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Thudlantern::Testing;
using Thudlantern::CalibrationResultForUI;
using Thudlantern::RootPosition;
namespace id = Thudlantern::ParamIds;
namespace modes = Thudlantern::DetectionModes;

namespace
{
// Feeds ready-made calibration results straight into the processor's position handling and checks
// where they end up, with no audio rendered. A result passes through handleCalibrationResult into
// three places that have to agree: the root, octave and tune parameters, the detection status, and
// the position stored for the active mode. Other tests then disturb that agreement by user edits,
// mode switches, undo, bad frequencies and damaged stored state. Root index 0 is C and octave
// index 0 is octave 1, so the pair 9, 0 used throughout means A1 at 55 Hz.
class DetectionPositionsTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so each starts in sub mode with no stored
    // position, and steps build on each other only within one test.
    ThudlanternProcessor processor;
};
} // namespace

TEST_F (DetectionPositionsTest, AFoundRootBecomesTheSubPositionAndDrivesTheParameters)
{
    processor.getPositions().handleCalibrationResult (foundRoot (9, 0, 0.12f, 93));

    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 9.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::oct), 0.0f);
    EXPECT_NEAR (plainValue (processor, id::tune), 0.12f, 1e-3f); // tune survives: code set all three
    EXPECT_TRUE (processor.getDetectionStatus().hasRoot.load());
    EXPECT_TRUE (processor.getDetectionStatus().isFinished());
    EXPECT_EQ (processor.getDetectionStatus().detectionConfidence.load(), 93);
    EXPECT_EQ (processor.getDetectionStatus().detectionMessage, "93% SURE KICK ROOT = A1");
    // The reported frequency includes the tune: 55 Hz raised by 0.12 semitones is about 55.38 Hz,
    // so a plain 55 would fail the tolerance.
    EXPECT_NEAR (processor.getDetectionStatus().rootFrequency.load(), 55.0f * std::pow (2.0f, 0.12f / 12.0f), 1e-3f);

    const auto sub = processor.getPositions().loadPosition (modes::sub);
    EXPECT_TRUE (sub.hasPosition);
    EXPECT_EQ (sub.rootIndex, 9);
    EXPECT_EQ (sub.statusText, "93% SURE KICK ROOT = A1");
    // A detection made in sub mode fills only that mode's position.
    EXPECT_FALSE (processor.getPositions().loadPosition (modes::punch).hasPosition);
}

TEST_F (DetectionPositionsTest, FailuresUseTheStrongestPeakOrOnlyDropTheRoot)
{
    processor.getPositions().handleCalibrationResult (foundRoot (9, 0, 0.0f, 80));

    CalibrationResultForUI failed;
    failed.status = CalibrationResultForUI::kGlide;
    // With hasStrongest unset, the failure offers no replacement note: the root counts as lost,
    // yet the knobs keep A1 so the carve doesn't jump.
    processor.getPositions().handleCalibrationResult (failed);
    EXPECT_FALSE (processor.getDetectionStatus().hasRoot.load());
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 9.0f); // the parameters stay
    EXPECT_TRUE (processor.getDetectionStatus().detectionMessage.isEmpty()) << processor.getDetectionStatus().detectionMessage;

    // The status is still kGlide; only the fallback peak is new. Index 4 with octave index 1 is
    // E2, which now replaces A1 as the stored sub and counts as a root, with a text that claims no
    // confidence.
    failed.hasStrongest = true;
    failed.rootIndex = 4;
    failed.octIndex = 1;
    processor.getPositions().handleCalibrationResult (failed);
    EXPECT_TRUE (processor.getDetectionStatus().hasRoot.load());
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 4.0f);
    EXPECT_EQ (processor.getDetectionStatus().detectionMessage, "SUB STRONGEST AT E2");
    EXPECT_EQ (processor.getPositions().loadPosition (modes::sub).statusText, "SUB STRONGEST AT E2");

    // A failure that brings its own text shows it, unlike the glide above. The root expected
    // afterwards is the 4 left by the previous step, so the order of these blocks matters.
    CalibrationResultForUI silent;
    silent.status = CalibrationResultForUI::kNoSidechainSignal;
    silent.statusText = "NO SIDECHAIN INPUT SIGNAL";
    processor.getPositions().handleCalibrationResult (silent);
    EXPECT_EQ (processor.getDetectionStatus().detectionMessage, "NO SIDECHAIN INPUT SIGNAL");
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 4.0f);
}

// The status line's text belongs to the position applied now: whatever leaves none applied leaves
// no text of an earlier one behind.
TEST (DetectionMessage, GoesWithThePositionItDescribes)
{
    // Each case is a different way to end up with no applied position; the name labels a failure
    // through SCOPED_TRACE.
    const struct
    {
        const char* name;
        std::function<void (ThudlanternProcessor&)> leaveNoPosition;
    } cases[] = {
        { "root cleared", [] (ThudlanternProcessor& p) { p.getPositions().clearRoot(); } },
        { "failure without a fallback",
          [] (ThudlanternProcessor& p)
          {
              CalibrationResultForUI failed;
              failed.status = CalibrationResultForUI::kNoStableSegment;
              p.getPositions().handleCalibrationResult (failed);
          } },
        { "punch without a snapshot", [] (ThudlanternProcessor& p) { p.getPositions().toggleDetectionMode(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThudlanternProcessor processor;
        processor.getPositions().handleCalibrationResult (foundRoot (9, 0, 0.0f, 93));
        // Without this check, the test for an empty message below would also pass if no text had
        // ever been set.
        ASSERT_EQ (processor.getDetectionStatus().detectionMessage, "93% SURE KICK ROOT = A1");

        c.leaveNoPosition (processor);
        EXPECT_FALSE (processor.getDetectionStatus().hasRoot.load());
        EXPECT_TRUE (processor.getDetectionStatus().detectionMessage.isEmpty()) << processor.getDetectionStatus().detectionMessage;
    }
}

TEST_F (DetectionPositionsTest, UserEditsResetTuneAndAreRememberedWithTheOldText)
{
    processor.getPositions().handleCalibrationResult (foundRoot (9, 0, 0.3f, 90));
    // Only the root is set here. The tune of 0.3 was measured from A and means nothing for D, so
    // it has to fall to 0, whereas a detection that writes all three values keeps its tune.
    setPlain (processor, id::root, 2.0f); // the user picks D
    EXPECT_FLOAT_EQ (plainValue (processor, id::tune), 0.0f);

    // The edit is written back into the active mode's position. Index and tune follow the user,
    // while the text still names the A1 that was detected.
    const auto sub = processor.getPositions().loadPosition (modes::sub);
    EXPECT_EQ (sub.rootIndex, 2);
    EXPECT_EQ (sub.octIndex, 0);
    EXPECT_FLOAT_EQ (sub.tuneSemitones, 0.0f);
    EXPECT_EQ (sub.statusText, "90% SURE KICK ROOT = A1");
}

TEST_F (DetectionPositionsTest, SetRootFromFrequencyKeepsItsTune)
{
    processor.setRootFromFrequency (57.0); // A1 + 0.62 st -> A#1 - 0.38 st
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 10.0f);
    EXPECT_NEAR (plainValue (processor, id::tune), -0.38f, 0.01f);

    // None of these values has a finite logarithm to turn into a semitone. The call has to leave
    // the A# from above in place; index 10 also differs from the 0 of a cleared root, so an
    // accidental reset would show.
    for (double bad : { 0.0, -5.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        processor.setRootFromFrequency (bad);
        EXPECT_FLOAT_EQ (plainValue (processor, id::root), 10.0f);
    }
}

TEST_F (DetectionPositionsTest, SwitchingToPunchWithoutASnapshotClearsTheRoot)
{
    processor.getPositions().handleCalibrationResult (foundRoot (9, 0, 0.2f, 90));
    processor.getPositions().toggleDetectionMode();

    EXPECT_EQ (processor.getDetectionMode(), modes::punch);
    // The mode is kept as a property of the parameter state, with 1 for punch, beside the
    // parameters it belongs to.
    EXPECT_EQ ((int) processor.getParameterTree().state.getProperty (Thudlantern::StateKeys::activeDetectionMode), 1);
    EXPECT_FALSE (processor.getPositions().loadPosition (modes::punch).hasPosition);
    // A cleared root puts the knobs at C2 (index 0, octave index 1, tune 0). That is also a valid
    // note, so hasRoot is what tells the two apart.
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::oct), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::tune), 0.0f);
    EXPECT_FALSE (processor.getDetectionStatus().hasRoot.load());
    // Clearing is not a user edit: the sub position is untouched.
    EXPECT_EQ (processor.getPositions().loadPosition (modes::sub).rootIndex, 9);

    // Back to sub: the stored sub position returns.
    processor.getPositions().toggleDetectionMode();
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 9.0f);
    EXPECT_NEAR (plainValue (processor, id::tune), 0.2f, 1e-3f);
}

// Code that sets the root is not a whole state being applied: a cleared root, like an applied
// position, is a step the user can undo, and undoing it brings the mode back with the root.
TEST_F (DetectionPositionsTest, AClearedRootIsOneUndoStep)
{
    processor.getPositions().handleCalibrationResult (foundRoot (9, 0, 0.2f, 90));
    // The history takes its snapshots asynchronously. Pumping after each step gives the detection
    // and the clearing an entry each; without it, one undo might not land on the detected root.
    pumpMessages();
    processor.getPositions().toggleDetectionMode(); // no snapshot: the root is cleared
    pumpMessages();
    ASSERT_FLOAT_EQ (plainValue (processor, id::root), 0.0f);

    // One undo has to bring back root, tune and mode together, or the restored sub root would
    // appear under punch mode.
    processor.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 9.0f);
    EXPECT_NEAR (plainValue (processor, id::tune), 0.2f, 1e-3f);
    EXPECT_EQ (processor.getDetectionMode(), modes::sub);
    processor.redo();
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 0.0f);
    EXPECT_EQ (processor.getDetectionMode(), modes::punch);
}

TEST_F (DetectionPositionsTest, StoredIndicesOutOfRangeReadAsZero)
{
    auto& state = processor.getParameterTree().state;
    // Properties are written directly into the tree, as a damaged saved state might hold them;
    // nullptr keeps these writes out of any undo manager.
    state.setProperty ("sub_hasPosition", true, nullptr);
    state.setProperty ("sub_rootIndex", 14, nullptr);
    state.setProperty ("sub_octIndex", -1, nullptr);
    state.setProperty ("sub_tuneSemitones", 0.25, nullptr);
    const auto p = processor.getPositions().loadPosition (modes::sub);
    EXPECT_TRUE (p.hasPosition);
    // Root indices run from 0 to 11. The stored 14 becomes 0 rather than being clamped to 11, and
    // a bad index doesn't discard the position or its valid tune.
    EXPECT_EQ (p.rootIndex, 0);
    EXPECT_EQ (p.octIndex, 0);
    EXPECT_FLOAT_EQ (p.tuneSemitones, 0.25f);
}
