// The engine as the host drives it: parameters, play head and buses through the processor.
#include "Processor/ParameterIds.h"
#include "support/AnalyserWait.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <limits>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

struct Render
{
    ThudlanternProcessor processor;
    TestPlayHead playHead;
    juce::AudioBuffer<float> dry, wet;

    explicit Render (const juce::AudioChannelSet& sidechain = juce::AudioChannelSet::stereo())
    {
        EXPECT_TRUE (processor.setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), sidechain)));
        processor.setPlayHead (&playHead);
        sidechainChannels = sidechain.size();
    }
    ~Render() { processor.setPlayHead (nullptr); }

    // Bass sine at bassHz into both main channels, sidechain sine of the given amplitude.
    void run (double seconds, float bassHz, float sidechainHz, float sidechainAmplitude)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        const int total = (int) (seconds * sampleRate);
        dry.setSize (2, total);
        wet.setSize (2, total);
        juce::AudioBuffer<float> block (2 + sidechainChannels, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start + blockSize <= total; start += blockSize)
        {
            if (beforeBlock)
                beforeBlock (start);
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (start + i) / sampleRate;
                const bool gatedOff = kickEverySeconds > 0.0 && std::fmod (t, kickEverySeconds) > 0.06;
                const auto bass = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * bassHz * t));
                block.setSample (0, i, bass);
                block.setSample (1, i, bass);
                dry.setSample (0, start + i, bass);
                dry.setSample (1, start + i, bass);
                for (int ch = 0; ch < sidechainChannels; ++ch)
                    block.setSample (2 + ch, i,
                                     gatedOff ? 0.0f
                                              : sidechainAmplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * sidechainHz * t));
            }
            processor.processBlock (block, midi);
            wet.copyFrom (0, start, block, 0, 0, blockSize);
            wet.copyFrom (1, start, block, 1, 0, blockSize);
        }
    }

    // Level change of the last `seconds` of the render, in dB (negative: attenuated).
    float tailGainDb (double seconds) const
    {
        const int length = (int) (seconds * sampleRate);
        const int start = dry.getNumSamples() - length - blockSize;
        return juce::Decibels::gainToDecibels (wet.getRMSLevel (0, start, length) / dry.getRMSLevel (0, start, length));
    }

    int sidechainChannels = 2;
    double kickEverySeconds = 0.0;           // > 0: the sidechain sounds for 60 ms of each period
    std::function<void (int)> beforeBlock; // called with each block's first sample
};
} // namespace

TEST (ProcessorEngine, SteadyMinus40dBSidechainCarvesATenthOfTheDepth)
{
    Render r;
    setPlain (r.processor, id::depth, 20.0f);
    setPlain (r.processor, id::root, 9.0f); // A1 = 55 Hz
    setPlain (r.processor, id::oct, 0.0f);
    setPlain (r.processor, id::release, 375.0f);
    r.run (3.0, 55.0f, 70.0f, 0.01f);

    // +20 dB on the detector makes the -40 dBFS kick a duck of 0.1: -2 dB of a 20 dB carve, less
    // the release ripple between the sine's peaks.
    EXPECT_NEAR (r.tailGainDb (1.0), -2.0f, 0.3f);
    EXPECT_NEAR (r.processor.getMeters().duckAmount.load(), 0.1f, 0.01f);

    // From -20 dBFS on, the duck saturates and the carve reaches the full depth at the root.
    Render loud;
    setPlain (loud.processor, id::depth, 20.0f);
    setPlain (loud.processor, id::root, 9.0f);
    setPlain (loud.processor, id::oct, 0.0f);
    loud.run (2.0, 55.0f, 70.0f, 0.2f);
    EXPECT_NEAR (loud.tailGainDb (0.5), -20.0f, 0.5f);
    EXPECT_FLOAT_EQ (loud.processor.getMeters().duckAmount.load(), 1.0f);
}

TEST (ProcessorEngine, WithoutASidechainTheBassPassesDryAfterTheRamp)
{
    Render r (juce::AudioChannelSet::disabled());
    setPlain (r.processor, id::depth, 30.0f);
    r.run (0.5, 65.4f, 60.0f, 0.0f);
    // 20 ms ramp to dry, then the input sample for sample.
    for (int i = (int) (0.03 * sampleRate); i < r.wet.getNumSamples() - blockSize; ++i)
        ASSERT_EQ (r.wet.getSample (0, i), r.dry.getSample (0, i)) << i;
    EXPECT_FLOAT_EQ (r.processor.getMeters().duckAmount.load(), 1.0f);
    EXPECT_EQ (r.processor.getMeters().sidechainChannelCount.load(), 0);
}

TEST (ProcessorEngine, SwitchingReleaseSyncOffKeepsTheLastSyncedTimeOnTheKnob)
{
    struct Case
    {
        double bpm;
        const char* division;
        float expectedRelease;
    };
    const Case cases[] = {
        { 120.0, "1/8D", 375.0f }, // 0.75 beat at 120 BPM
        { 60.0, "1/8D", 375.0f },  // 750 ms, held at the knob's maximum
        { 120.0, "1/16", 125.0f },
        { 150.0, "1/8T", 133.33333f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " " + c.division);
        Render r;
        r.playHead.bpm = c.bpm;
        auto* division = r.processor.getParameterTree().getParameter (id::releaseSyncDivision);
        division->setValueNotifyingHost (division->getValueForText (c.division));
        setPlain (r.processor, id::releaseSync, 1.0f);
        r.run (0.1, 55.0f, 60.0f, 0.3f);
        EXPECT_FLOAT_EQ (plainValue (r.processor, id::release), 20.0f); // untouched while synced

        setPlain (r.processor, id::releaseSync, 0.0f);
        juce::AudioBuffer<float> block (4, blockSize);
        block.clear();
        juce::MidiBuffer midi;
        r.processor.processBlock (block, midi);
        // The audio thread hands the time over; the message thread writes it.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (plainValue (r.processor, id::release) - c.expectedRelease) < 0.05f; }))
            << plainValue (r.processor, id::release);
    }
}

// Until the message thread has written the knob, the audio thread goes on with the synced time:
// the carve sounds exactly as with the knob at that time all along.
TEST (ProcessorEngine, TheSyncedReleaseHoldsUntilTheKnobShowsIt)
{
    auto render = [] (bool syncOnFirst, float releaseMs)
    {
        auto r = std::make_unique<Render>();
        r->playHead.bpm = 120.0;
        r->kickEverySeconds = 0.25;
        auto* division = r->processor.getParameterTree().getParameter (id::releaseSyncDivision);
        division->setValueNotifyingHost (division->getValueForText ("1/16")); // 125 ms at 120 BPM
        setPlain (r->processor, id::depth, 24.0f);
        setPlain (r->processor, id::release, releaseMs);
        setPlain (r->processor, id::releaseSync, syncOnFirst ? 1.0f : 0.0f);
        auto& p = r->processor;
        r->beforeBlock = [&p] (int start)
        {
            if (start == 24000)
                setPlain (p, id::releaseSync, 0.0f); // no message thread runs during the render
        };
        r->run (1.0, 55.0f, 60.0f, 0.8f);
        return r;
    };
    auto largestDifference = [] (const Render& a, const Render& b)
    {
        float largest = 0.0f;
        for (int i = 0; i < a.wet.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.wet.getSample (0, i) - b.wet.getSample (0, i)));
        return largest;
    };

    const auto handedOver = render (true, 20.0f);
    const auto reference = render (false, 125.0f);
    const auto knobAtItsOldTime = render (false, 20.0f);
    EXPECT_EQ (plainValue (handedOver->processor, id::release), 20.0f) << "the knob moves only when the message thread runs";
    EXPECT_LT (largestDifference (*handedOver, *reference), 1.0e-6f);
    EXPECT_GT (largestDifference (*knobAtItsOldTime, *reference), 1.0e-2f) << "the render does not hear the release";
}

// One NaN or Inf in the bass must not break the bass curves: the analyser's filters would hold the
// non-finite value and every curve published after it would be NaN, flagged as valid.
TEST (ProcessorEngine, NonFiniteBassNeverReachesTheBassCurves)
{
    ThudlanternProcessor processor;
    auto& bass = processor.getBassSpectrumAnalyzer();
    bass.analyser.addViewer();
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (4, blockSize);
    juce::MidiBuffer midi;
    int64_t sample = 0;
    auto processSeconds = [&] (double seconds, bool poisoned)
    {
        for (int done = 0; done < (int) (seconds * sampleRate); done += blockSize)
        {
            block.clear();
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto x = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * (double) sample / sampleRate));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            if (poisoned && done == 0)
            {
                block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
                block.setSample (1, 20, std::numeric_limits<float>::infinity());
            }
            processor.processBlock (block, midi);
        }
    };
    auto allFinite = [] (const Thudlantern::BassCoverFrame& frame)
    {
        for (int i = 0; i < Thudlantern::kDisplayPoints; ++i)
            if (! std::isfinite (frame.display[i]) || ! std::isfinite (frame.linear[i]))
                return false;
        return std::isfinite (frame.peak);
    };

    processSeconds (0.2, true);
    bool sawValid = false;
    for (int round = 0; round < 10; ++round)
    {
        processSeconds (0.1, false);
        ASSERT_TRUE (waitUntil ([&] { return bass.covers.hasFresh(); }));
        const auto& frame = bass.covers.acquire();
        ASSERT_TRUE (allFinite (frame)) << "round " << round;
        sawValid = sawValid || frame.valid;
    }
    EXPECT_TRUE (sawValid);
}
