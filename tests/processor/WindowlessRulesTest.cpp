// The processor's own rules about detections, with no window open: a root moved by hand or by
// automation loses the detection's confidence, a new sidechain forgets what the old one told, and
// live kick frames hold up the level kick curves are scaled against.
#include "Processor/ParameterIds.h"
#include "support/AnalyserWait.h"
#include "Analysis/Root/SimulatedClock.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;
namespace modes = Thudlantern::DetectionModes;
using Thudlantern::RootPosition;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

class WindowlessRules : public ::testing::Test
{
protected:
    void prepare (const juce::AudioChannelSet& sidechain = juce::AudioChannelSet::stereo())
    {
        ASSERT_TRUE (processor.setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), sidechain)));
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // One block of silent bass; the sidechain, if any, gets a sine of this level.
    void runBlock (float kickLevel = 0.5f)
    {
        juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), blockSize);
        block.clear();
        for (int ch = 2; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (
                    ch, i,
                    kickLevel * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * (double) (position + i) / sampleRate));
        position += blockSize;
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }

    // The host changes the sidechain: it stops the audio, prepares the new layout and plays on.
    void changeSidechainTo (const juce::AudioChannelSet& sidechain)
    {
        processor.releaseResources();
        prepare (sidechain);
        runBlock();
    }

    const Thudlantern::DetectionStatus& status() const { return processor.getDetectionStatus(); }

    Thudlantern::SimulatedClock clock;
    ThudlanternProcessor processor { clock.function(), juce::File() };
    juce::int64 position = 0;
};
} // namespace

// A root, octave or tune the user or the host sets is no longer the detection's: its confidence
// goes, on the message thread or any other. The detection's own changes, and changes while it
// listens, keep it.
TEST_F (WindowlessRules, AHandOrAutomationEditForgetsTheDetectionsConfidence)
{
    struct Case
    {
        const char* what;
        std::function<void (ThudlanternProcessor&)> edit;
        bool forgets;
    };
    const auto onAnotherThread = [] (const char* parameterId, float plain)
    {
        return [=] (ThudlanternProcessor& p)
        {
            std::thread automation ([&] { setPlain (p, parameterId, plain); });
            automation.join();
        };
    };
    const Case cases[] = {
        { "tune by hand", [] (ThudlanternProcessor& p) { setPlain (p, id::tune, 0.3f); }, true },
        { "root by automation", onAnotherThread (id::root, 4.0f), true },
        { "octave by automation", onAnotherThread (id::oct, 2.0f), true },
        { "a detected position applied",
          [] (ThudlanternProcessor& p) {
              p.getPositions().applyPosition ({ true, 4, 2, 0.1f, "E3" });
          },
          false },
        { "tune while a detection listens",
          [] (ThudlanternProcessor& p)
          {
              p.startDetection();
              setPlain (p, id::tune, 0.3f);
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ThudlanternProcessor fresh { clock.function(), juce::File() };
        fresh.getPositions().handleCalibrationResult (foundRoot (9, 1, 0.0f, 90));
        ASSERT_EQ (fresh.getDetectionStatus().detectionConfidence.load(), 90);
        c.edit (fresh);
        pumpMessages();
        EXPECT_EQ (fresh.getDetectionStatus().detectionConfidence.load(), c.forgets ? 0 : 90);
        EXPECT_EQ (fresh.getDetectionStatus().isFinished(), ! c.forgets);
    }
}

// A detection heard the old sidechain: when another one comes, the status starts afresh, and the
// root, both positions and the kick snapshot that detection left go too.
TEST_F (WindowlessRules, ASidechainChangeErasesTheDetectionThatHeardTheOldOne)
{
    prepare();
    runBlock();
    processor.getRootCalibrator().restoreSpectrum (rampSnapshot());
    ASSERT_TRUE (processor.getRootCalibrator().waitForWorker (5000));
    processor.getPositions().handleCalibrationResult (foundRoot (9, 0, 0.0f, 93));
    processor.runMessageThreadWork();
    ASSERT_TRUE (status().hasRoot.load());
    ASSERT_TRUE (processor.getPositions().loadPosition (modes::sub).hasPosition);

    changeSidechainTo (juce::AudioChannelSet::mono());
    processor.runMessageThreadWork();
    EXPECT_FALSE (status().hasRoot.load());
    EXPECT_EQ (status().detectionConfidence.load(), 0);
    EXPECT_TRUE (status().detectionMessage.isEmpty()) << status().detectionMessage;
    EXPECT_FALSE (processor.getPositions().loadPosition (modes::sub).hasPosition);
    EXPECT_FALSE (processor.getPositions().loadPosition (modes::punch).hasPosition);
    ASSERT_TRUE (processor.getRootCalibrator().waitForWorker (5000));
    EXPECT_FALSE (processor.getRootCalibrator().getSnapshots().stateSnapshots.acquire().valid);
    EXPECT_FLOAT_EQ (processor.getKickReferencePeak(), 0.0f);
}

// The sidechain the host had from the first block on is no change, and results a restored state
// brought are not a detection's to erase: a later change keeps them.
TEST_F (WindowlessRules, TheFirstBlockIsTheBaselineAndRestoredResultsSurviveAChange)
{
    {
        ThudlanternProcessor source { clock.function(), juce::File() };
        const RootPosition sub { true, 9, 0, 0.1f, "ROOT A1" };
        source.getPositions().storePosition (modes::sub, sub);
        source.getPositions().storePosition (modes::punch, RootPosition { true, 4, 1, 0.0f, "PUNCH E2" });
        source.getPositions().applyPosition (sub);
        load (processor, chunkOf (source));
    }
    ASSERT_TRUE (processor.getPositions().loadPosition (modes::sub).hasPosition);

    prepare();
    processor.runMessageThreadWork(); // before any block
    runBlock();                       // the sidechain is there from the first block on
    runBlock();
    processor.runMessageThreadWork();
    EXPECT_TRUE (processor.getPositions().loadPosition (modes::sub).hasPosition);
    EXPECT_TRUE (processor.getPositions().loadPosition (modes::punch).hasPosition);

    for (const auto& next : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled() })
    {
        SCOPED_TRACE (next.getDescription());
        changeSidechainTo (next);
        processor.runMessageThreadWork();
        EXPECT_TRUE (processor.getPositions().loadPosition (modes::sub).hasPosition);
        EXPECT_TRUE (processor.getPositions().loadPosition (modes::punch).hasPosition);
    }
}

// Live kick frames hold up the reference level as they are made, whether or not anything reads
// them: a kick louder than the captured one raises it.
TEST_F (WindowlessRules, LiveKickFramesHoldUpTheReferenceWithNothingReadingThem)
{
    prepare();
    auto faint = rampSnapshot(); // a captured kick far quieter than the one that plays
    faint.peak = 1.0e-4f;
    processor.getRootCalibrator().restoreSpectrum (faint);
    ASSERT_TRUE (processor.getRootCalibrator().waitForWorker (5000));
    const float captured = processor.getKickReferencePeak();
    ASSERT_GT (captured, 0.0f);

    processor.displayOpened(); // the spectra are worked out; no display acquires them
    auto& kickAnalyser = processor.getKickSpectrumAnalyzer();
    const bool raised = waitUntil (
        [&]
        {
            for (int b = 0; b < 8; ++b)
                runBlock (0.9f);
            waitForFullPass (kickAnalyser);
            return processor.getKickReferencePeak() > 10.0f * captured;
        });
    processor.displayClosed();
    EXPECT_TRUE (raised) << "reference " << processor.getKickReferencePeak() << ", captured " << captured;
    EXPECT_TRUE (kickAnalyser.frames.hasFresh()) << "the frames were published and never taken";
}
