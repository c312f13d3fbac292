// A requested root detection through the whole processor: kick on the sidechain, calibrator on a
// simulated clock, result applied to the parameters and counted in the statistics file.
#include "support/Signals.h"
#include "Analysis/Root/SimulatedClock.h"
#include "Analysis/Statistics/DetectionStatistics.h"
#include "Processor/ParameterIds.h"
#include "support/ProcessorHarness.h"
#include "support/ThrowAwayAppData.h"

#include <gtest/gtest.h>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;
namespace modes = Thudlantern::DetectionModes;
using Thudlantern::RootCalibrator;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480; // 10 ms

class DetectionEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (processor.setBusesLayout (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
        processor.prepareToPlay (sampleRate, blockSize);
        auto& calibrator = processor.getRootCalibrator();
        calibrator.onResult = [this, forward = calibrator.onResult] (const Thudlantern::CalibrationResultForUI& r) {
            lastStatus = r.status;
            forward (r);
        };
    }
    // Plays `kick` repeatedly on the sidechain (bass silent) and steps the calibrator's timer on
    // the simulated clock until a result arrives or `seconds` have passed.
    bool playUntilResult (const std::vector<float>& kick, double seconds)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        auto& calibrator = processor.getRootCalibrator();
        const bool finishedBefore = processor.getDetectionStatus().isFinished();
        for (int b = 0; b < (int) (seconds * sampleRate / blockSize); ++b)
        {
            block.clear();
            for (int i = 0; i < blockSize; ++i)
                block.setSample (1, i, kick[(size_t) ((position + i) % (int) kick.size())]);
            position += blockSize;
            processor.processBlock (block, midi);
            clock.advance (10);
            if (b % 3 == 0)
            {
                calibrator.timerCallback();
                if (calibrator.getState() == RootCalibrator::kAnalysing)
                {
                    calibrator.waitForWorker (5000);
                    calibrator.timerCallback();
                }
            }
            if (processor.getDetectionStatus().isFinished() != finishedBefore || processor.getDetectionStatus().isFinished())
                return true;
        }
        return false;
    }

    Thudlantern::SimulatedClock clock;
    // Goes after the processor, and after the count the processor queued, which may run later.
    ThrowAwayAppData appData;
    ThudlanternProcessor processor { clock.function(), appData.folder() };
    int position = 0;
    int lastStatus = -1;
};

std::vector<float> kickAt (double rootHz)
{
    Thudlantern::Synthetic::KickShape shape;
    shape.rootHz = rootHz;
    auto kick = Thudlantern::Synthetic::kick (shape, 0.5, sampleRate);
    return kick;
}
} // namespace

TEST_F (DetectionEndToEnd, RequestedDetectionSetsTheRootShowsItsTextAndIsCounted)
{
    setPlain (processor, id::tune, 0.7f);
    processor.getPositions().startRequestedDetection();
    ASSERT_TRUE (playUntilResult (kickAt (55.0), 6.0));

    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 9.0f); // A
    EXPECT_FLOAT_EQ (plainValue (processor, id::oct), 0.0f);  // octave 1
    EXPECT_LT (std::abs (plainValue (processor, id::tune)), 0.5f);
    EXPECT_TRUE (processor.getDetectionStatus().hasRoot.load());
    EXPECT_GT (processor.getDetectionStatus().detectionConfidence.load(), 0);
    EXPECT_TRUE (processor.getDetectionStatus().detectionMessage.endsWith ("% SURE KICK ROOT = A1")) << processor.getDetectionStatus().detectionMessage;
    EXPECT_NEAR (processor.getRootFrequencyHz(), 55.0f, 2.0f);

    // The count is written off the message thread, by the calibrator's worker.
    ASSERT_TRUE (processor.getRootCalibrator().waitForWorker (5000));
    const auto counts = Thudlantern::DetectionStatistics (appData.folder()).read();
    EXPECT_EQ (counts.total, 1);
    EXPECT_EQ (counts.hits, lastStatus == Thudlantern::CalibrationResultForUI::kRootFound ? 1 : 0);
    EXPECT_TRUE (processor.getPositions().loadPosition (modes::sub).hasPosition);
}

TEST_F (DetectionEndToEnd, PunchModeStoresTheSubAndAppliesThePunch)
{
    processor.getPositions().startRequestedDetection();
    ASSERT_TRUE (playUntilResult (kickAt (55.0), 6.0));
    const auto sub = processor.getPositions().loadPosition (modes::sub);
    ASSERT_TRUE (sub.hasPosition);

    // Switching to punch computes it from the captured kick's spectrum.
    processor.getPositions().toggleDetectionMode();
    const auto punch = processor.getPositions().loadPosition (modes::punch);
    ASSERT_TRUE (punch.hasPosition);
    EXPECT_TRUE (punch.statusText.startsWith ("PUNCH STRONGEST AT ") || punch.statusText == "NO CLEAR PUNCH\nSUB +1 OCTAVE")
        << punch.statusText;
    EXPECT_EQ (processor.getDetectionStatus().detectionMessage, punch.statusText);
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), (float) punch.rootIndex);
    EXPECT_GE (punch.frequencyHz(), 100.0f);

    // Back to sub: the detected root returns untouched.
    processor.getPositions().toggleDetectionMode();
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), (float) sub.rootIndex);
    EXPECT_EQ (processor.getDetectionStatus().detectionMessage, sub.statusText);
}

TEST_F (DetectionEndToEnd, UnclearPunchIsTheSubAnOctaveUpHeldAtC4)
{
    // A flat kick spectrum has no clear punch. With the sub at B3, twice its frequency (493.9 Hz)
    // is held at C4, which maps to B3 with tune +1 (the mapping ends at B3).
    Thudlantern::KickSpectrumFrame flat {};
    std::fill (std::begin (flat.bins), std::end (flat.bins), 1.0f);
    flat.peak = 1.0f;
    flat.valid = true;
    processor.getRootCalibrator().restoreSpectrum (flat);
    ASSERT_TRUE (processor.getRootCalibrator().waitForWorker (5000));

    Thudlantern::RootPosition highSub;
    highSub.hasPosition = true;
    highSub.rootIndex = 11;
    highSub.octIndex = 2;
    processor.getPositions().storePosition (modes::sub, highSub);

    const auto punch = processor.getPositions().computePunch();
    ASSERT_TRUE (punch.hasPosition);
    EXPECT_EQ (punch.statusText, "NO CLEAR PUNCH\nSUB +1 OCTAVE");
    EXPECT_EQ (punch.rootIndex, 11);
    EXPECT_EQ (punch.octIndex, 2);
    EXPECT_FLOAT_EQ (punch.tuneSemitones, 1.0f);

    // Without a sub position the unclear peak itself is used.
    processor.getPositions().storePosition (modes::sub, {});
    const auto alone = processor.getPositions().computePunch();
    EXPECT_TRUE (alone.hasPosition);
    EXPECT_GE (alone.frequencyHz(), 99.0f);
    EXPECT_LE (alone.frequencyHz(), 261.0f);
}

TEST_F (DetectionEndToEnd, SwitchingBackToSubWithoutAPositionClearsAndListens)
{
    processor.getPositions().toggleDetectionMode(); // to punch: no snapshot yet, nothing stored
    EXPECT_EQ (processor.getDetectionMode(), modes::punch);
    processor.getPositions().toggleDetectionMode(); // to sub: nothing stored, so it listens for a kick
    EXPECT_FLOAT_EQ (plainValue (processor, id::root), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, id::oct), 1.0f);
    EXPECT_EQ (processor.getRootCalibrator().getState(), RootCalibrator::kListening);
    EXPECT_FALSE (processor.getRootCalibrator().isAutoStarted());
}

// The calibrator writes a finished detection's count on the shared job thread, which may get to it
// after the host has destroyed the instance: the count must not reach into the instance.
TEST (DetectionCount, IsWrittenWhenTheInstanceIsAlreadyGone)
{
    ThrowAwayAppData appData;
    auto processor = std::make_unique<ThudlanternProcessor> (&juce::Time::getMillisecondCounter, appData.folder());
    const auto record = processor->getRootCalibrator().recordDetection;
    processor.reset();

    record (true);
    const Thudlantern::DetectionStatistics statistics (appData.folder());
    EXPECT_EQ (statistics.read().total, 1);
    EXPECT_EQ (statistics.read().hits, 1);
}
