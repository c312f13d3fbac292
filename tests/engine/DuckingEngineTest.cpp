/*
 * Runs DuckingEngine on synthetic bass and kick signals and checks its audio, its per-block
 * results and the data it hands to analysers. Apart from the last test, each one takes a rig from
 * makeRig, adjusts settings or signals, calls prepare and then processes, comparing the output
 * with the dry input or a reference. Sample rate and block size must be set before prepare, which
 * passes them to the engine. Many checks are exact float equality, so even a change of rounding in
 * the engine can fail them.
 */
#include "Engine/DuckingEngine.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Thudlantern
{
namespace
{
using Testing::EngineRig;

// makeRig plays this tone but leaves the carve frequency at the BlockSettings default. The tests
// that expect a cut at the centre depend on the two agreeing.
constexpr float kC2 = 65.40639f;

// Repeatable pseudo-random noise in [-amplitude, amplitude): the same seed gives the same signal
// on every run, and different seeds give the channels different signals.
std::vector<float> noise (double amplitude, int length, uint32_t seed)
{
    std::vector<float> out (static_cast<size_t> (length));
    for (auto& v : out)
    {
        // The unsigned arithmetic wraps modulo 2^32 by design. Dropping the low 8 bits leaves 0 to
        // 16777215, which the division and the -1 map to -1.0 up to just below 1.0.
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float> (amplitude * (static_cast<double> (seed >> 8) / 8388608.0 - 1.0));
    }
    return out;
}

// Kick-like bursts: 150 Hz, decaying, every 250 ms.
std::vector<float> kicks (double sampleRate, int length, double amplitude = 0.5)
{
    std::vector<float> out (static_cast<size_t> (length));
    const int period = static_cast<int> (0.25 * sampleRate);
    for (int i = 0; i < length; ++i)
    {
        // Time restarts with each burst, so every kick begins at sin(0) = 0. At 48 kHz the period
        // is 12000 samples, and the envelope has fallen to exp(-5), about 0.7 %, when the next
        // burst starts.
        const double t = (i % period) / sampleRate;
        out[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::exp (-t / 0.05) * std::sin (Testing::kTwoPi * 150.0 * t));
    }
    return out;
}

// Builds signals and settings but does not prepare the engine, so a test can still change both.
// Main channels differ in level and phase (0.5 at 0 rad, 0.4 at 0.4 rad), which exposes swapped
// channels; the sidechain channels are identical.
EngineRig makeRig (double sampleRate, double seconds, int mainChannels = 2, int sidechainChannels = 2)
{
    EngineRig rig;
    rig.sampleRate = sampleRate;
    const int length = static_cast<int> (seconds * sampleRate);
    for (int c = 0; c < mainChannels; ++c)
        rig.main.push_back (Testing::sine (kC2, 0.5 - 0.1 * c, sampleRate, length, 0.4 * c));
    for (int c = 0; c < sidechainChannels; ++c)
        rig.sidechain.push_back (kicks (sampleRate, length));
    rig.settings.depthDb = 12.0f;
    rig.settings.attackMs = 1.0f;
    rig.settings.releaseMs = 60.0f;
    return rig;
}

struct NullCase
{
    double sampleRate;
    float frequencyHz;
    float width;
    float slopePercent;
};

// A carve of depth 0 must null against the input whatever the kick does.
TEST (DuckingEngine, DepthZeroIsTransparentAndItsDeltaSilent)
{
    const NullCase cases[] = {
        { 48000.0, kC2, 0.5f, 0.0f }, { 44100.0, 55.0f, 4.0f, 30.0f }, { 96000.0, 261.6f, 8.0f, 100.0f }, { 48000.0, 41.2f, 2.2f, 73.3f }
    };

    for (const auto& c : cases)
    {
        for (const bool delta : { false, true })
        {
            auto rig = makeRig (c.sampleRate, 0.6);
            // Filled by position, so the order of the fields in BlockSettings matters here.
            rig.settings = { c.frequencyHz, c.width, c.slopePercent, 0.0f, 1.0f, 60.0f, 0.0f, 100.0f, false, delta, true };
            // Preparing with the delta state already on lets the comparison start at sample 0,
            // with no switch-over at the beginning.
            rig.prepare (false, delta);
            rig.runAll();

            for (size_t ch = 0; ch < rig.main.size(); ++ch)
                for (size_t i = 0; i < rig.main[ch].size(); ++i)
                    ASSERT_EQ (rig.out[ch][i], delta ? 0.0f : rig.main[ch][i])
                        << c.frequencyHz << " Hz, slope " << c.slopePercent << ", delta " << delta << ", sample " << i;
        }
    }
}

TEST (DuckingEngine, FullDuckCutsTheCentreByDepthForEverySlope)
{
    for (const float slope : { 0.0f, 50.0f, 100.0f })
    {
        auto rig = makeRig (48000.0, 1.0);
        // Loud noise keeps S at 1 and correlates with nothing.
        rig.sidechain = { noise (0.5, rig.length(), 1u), noise (0.5, rig.length(), 2u) };
        rig.settings.slopePercent = slope;
        // A long release after a very short attack holds the duck down between the noise peaks.
        rig.settings.releaseMs = 375.0f;
        rig.settings.attackMs = 0.1f;
        rig.blockSize = 1024;
        rig.prepare();
        rig.runAll();

        for (size_t ch = 0; ch < 2; ++ch)
        {
            // Only the second half second is measured, after the duck has settled. A 12 dB cut
            // means a ratio of about 0.251.
            const float ratio = Testing::rms (rig.out[ch], 24000, 48000) / Testing::rms (rig.main[ch], 24000, 48000);
            EXPECT_NEAR (Testing::decibels (ratio), -12.0f, 0.1f) << "slope " << slope << ", channel " << ch;
        }
        EXPECT_NEAR (rig.engine.gainDb(), -12.0f, 1.0e-4f);
    }
}

// Steps is the length of the bypass ramp in samples, just under 20 ms at either rate: 959 / 48000
// is 19.98 ms.
struct RampCase
{
    double sampleRate;
    int steps;
};

TEST (DuckingEngine, BypassReturnsTheInputExactlyOnceTheRampEnds)
{
    for (const auto c : { RampCase { 44100.0, 881 }, RampCase { 48000.0, 959 } })
    {
        auto rig = makeRig (c.sampleRate, 0.5);
        rig.prepare();
        // A multiple of the 256-sample block, so the new setting takes effect exactly at this
        // sample.
        const int switchAt = 8192;
        rig.run (0, switchAt);
        rig.settings.bypass = true;
        rig.run (switchAt, rig.length());

        const auto& in = rig.main[0];
        const auto& out = rig.out[0];
        // The last ramp sample before the end must still differ, so a ramp that is too short fails
        // as well. At 48 kHz that is sample 9149, and from 9150 on the output must equal the
        // input.
        EXPECT_NE (out[static_cast<size_t> (switchAt + c.steps - 2)], in[static_cast<size_t> (switchAt + c.steps - 2)]);
        for (size_t i = static_cast<size_t> (switchAt + c.steps - 1); i < in.size(); ++i)
            ASSERT_EQ (out[i], in[i]) << "sample " << i;
    }
}

TEST (DuckingEngine, PreparedBypassStartsDry)
{
    auto rig = makeRig (48000.0, 0.2);
    rig.settings.bypass = true;
    // With bypass on from prepare there is no ramp to wait for, so the whole channel has to match
    // from its first sample.
    rig.prepare (true, false);
    rig.runAll();
    EXPECT_EQ (rig.out[1], rig.main[1]);
}

TEST (DuckingEngine, MonoMainUsesOneCarveChannel)
{
    auto rig = makeRig (48000.0, 0.5, 1, 1);
    rig.prepare();
    rig.runAll();

    // A level at least 5 % lower proves that the carve ran; the unused second channel must then
    // still be in its initial state.
    EXPECT_LT (Testing::rms (rig.out[0], 0, rig.main[0].size()), 0.95f * Testing::rms (rig.main[0], 0, rig.main[0].size()));
    EXPECT_TRUE (rig.engine.carveChannel (1).isAtRest());
    EXPECT_EQ (rig.engine.carveChannel (1).lastFullOutput(), 0.0f);
}

// The mono path runs channel by channel, the stereo path in vector lanes;
// the same channel must come out the same either way.
TEST (DuckingEngine, MonoAndStereoPathsCarveIdentically)
{
    auto stereo = makeRig (48000.0, 1.0);
    stereo.settings.slopePercent = 35.0f;
    stereo.prepare();
    stereo.runAll();

    // Channel 0 of makeRig does not depend on the channel count, so both rigs carve the same bass
    // with the same kick.
    auto mono = makeRig (48000.0, 1.0, 1);
    mono.settings.slopePercent = 35.0f;
    mono.prepare();
    mono.runAll();

    // Without this check the comparison below would also pass if neither path carved anything.
    ASSERT_LT (Testing::rms (stereo.out[0], 0, 48000), 0.95f * Testing::rms (stereo.main[0], 0, 48000));
    EXPECT_EQ (mono.out[0], stereo.out[0]);
}

struct BadSample
{
    const char* name;
    float value;
};

const BadSample kBadSamples[] = { { "nan", std::numeric_limits<float>::quiet_NaN() },
                                  { "inf", std::numeric_limits<float>::infinity() },
                                  { "minus_inf", -std::numeric_limits<float>::infinity() } };

TEST (DuckingEngine, NonFiniteBassRecoversAfterOneBlock)
{
    for (const auto& bad : kBadSamples)
    {
        auto rig = makeRig (48000.0, 0.3);
        // Sample 300 falls in block 1, which covers samples 256 to 511.
        rig.main[0][300] = bad.value;
        rig.prepare();
        rig.runAll (256);

        // Block 1 carries the damage; from block 2 on every sample is clean.
        for (size_t i = 512; i < rig.out[0].size(); ++i)
            ASSERT_TRUE (std::isfinite (rig.out[0][i])) << bad.name << " sample " << i;
        // The other channel must stay finite throughout, including the block with the bad sample:
        // damage may not cross channels.
        for (const float v : rig.out[1])
            ASSERT_TRUE (std::isfinite (v)) << bad.name;
    }
}

TEST (DuckingEngine, NonFiniteSidechainDoesNotFreezeTheCarve)
{
    for (const auto& bad : kBadSamples)
    {
        for (const float hpf : { 0.0f, 100.0f })
        {
            auto rig = makeRig (48000.0, 1.5);
            // One bad sample inside a kick, then the kick stops for a second.
            rig.sidechain[0][100] = bad.value;
            // Silence from sample 24000 to the end at 72000 gives the release of 60 ms a full
            // second to finish.
            for (auto& channel : rig.sidechain)
                std::fill (channel.begin() + 24000, channel.end(), 0.0f);
            rig.settings.hpfHz = hpf;
            rig.prepare();
            rig.runAll();

            // A NaN fails every ordered comparison, so these checks catch a gain or duck amount
            // stuck at NaN as well as one stuck low.
            EXPECT_GT (rig.engine.gainDb(), -1.0e-3f) << bad.name << " hpf " << hpf;
            EXPECT_LT (rig.results.back().duckAmount, 1.0e-3f) << bad.name << " hpf " << hpf;
            const size_t last = rig.out[0].size() - 1;
            EXPECT_NEAR (rig.out[0][last], rig.main[0][last], 1.0e-3f) << bad.name << " hpf " << hpf;
        }
    }
}

TEST (DuckingEngine, MissingSidechainFadesToDryWithFullDuckReported)
{
    // With no sidechain channels the rig passes a null sidechain pointer to the engine.
    auto rig = makeRig (48000.0, 0.2, 2, 0);
    rig.prepare();
    rig.runAll();

    for (const auto& r : rig.results)
    {
        EXPECT_FALSE (r.sidechainUsable);
        EXPECT_EQ (r.duckAmount, 1.0f);
        EXPECT_EQ (r.sidechainPeak, 0.0f);
    }
    // The fade may take the first 959 samples, about 20 ms; after that the output must be exactly
    // dry.
    for (size_t i = 959; i < rig.main[0].size(); ++i)
        ASSERT_EQ (rig.out[0][i], rig.main[0][i]);
}

TEST (DuckingEngine, BlockResultsCarryThisBlocksPeaks)
{
    auto rig = makeRig (48000.0, 1.0);
    // With the bass left dry, the expected band peak follows from the mean of the two sines: half
    // of sqrt(0.25 + 0.16 + 2 * 0.5 * 0.4 * cos(0.4)), about 0.441.
    rig.settings.depthDb = 0.0f;
    // Negative and on one channel only, so the peak has to use absolute values of single channels,
    // not their mean. 5000 / 256 gives block 19, and 0.9 stands above the kicks, which stay under
    // 0.5.
    rig.sidechain[1][5000] = -0.9f; // in block 19 of 256
    rig.prepare();
    rig.runAll (256);

    EXPECT_EQ (rig.results[19].sidechainPeak, 0.9f);
    EXPECT_LT (rig.results[20].sidechainPeak, 0.9f);
    // Depth 0: the band meter sees the dry C2 sines (0.5 and 0.4, 0.4 rad apart).
    EXPECT_NEAR (rig.results.back().carveBandPeak, 0.442f, 0.01f);
}

TEST (DuckingEngine, SamplesBeyondThePreparedSizePassUnchanged)
{
    auto rig = makeRig (48000.0, 0.1);
    rig.blockSize = 256;
    rig.prepare();
    // Blocks of 1000 exceed the prepared 256, so in the first block only samples 0 to 255 are
    // carved.
    rig.runAll (1000);

    for (size_t i = 256; i < 1000; ++i)
        ASSERT_EQ (rig.out[0][i], rig.main[0][i]);
    // The last sample within the prepared size must still be processed, which pins the boundary
    // from the other side.
    EXPECT_NE (rig.out[0][255], rig.main[0][255]);
}

TEST (DuckingEngine, InPlaceProcessingMatchesSeparateBuffers)
{
    auto separate = makeRig (48000.0, 0.5);
    separate.prepare();
    separate.runAll();

    auto rig = makeRig (48000.0, 0.5);
    rig.prepare();
    auto buffers = rig.main;
    for (int start = 0; start < rig.length(); start += rig.blockSize)
    {
        // The same pointers serve as input and output below, so the engine overwrites its own
        // input. Working on a copy leaves rig.main intact.
        float* channels[] = { buffers[0].data() + start, buffers[1].data() + start };
        const float* side[] = { rig.sidechain[0].data() + start, rig.sidechain[1].data() + start };
        BlockIo io { channels, channels, 2, std::min (rig.blockSize, rig.length() - start), side, 2 };
        rig.engine.process (io, rig.settings, nullptr);
    }

    EXPECT_EQ (buffers, separate.out);
}

// Keeps everything the engine hands to the analysers.
class RecordingTap : public SidechainTap
{
public:
    void calibratorBlock (const float* conditioned, const float* feedEnvelope01, int numSamples) override
    {
        calibrator.insert (calibrator.end(), conditioned, conditioned + numSamples);
        feed.insert (feed.end(), feedEnvelope01, feedEnvelope01 + numSamples);
    }
    void kickBlock (const float* conditioned, int numSamples) override { kick.insert (kick.end(), conditioned, conditioned + numSamples); }
    void bassBlock (const float* dryMeans, int numSamples) override { bass.insert (bass.end(), dryMeans, dryMeans + numSamples); }

    // Blocks are appended in order, so index i is the i-th sample delivered, however the signal
    // was cut into blocks.
    std::vector<float> calibrator, feed, kick, bass;
};

TEST (DuckingEngine, AnalysersGetKickOnlyWhileUsableAndBassAlways)
{
    auto rig = makeRig (48000.0, 0.1);
    rig.prepare();
    RecordingTap tap;
    rig.run (0, 1024, 256, &tap);
    EXPECT_EQ (tap.calibrator.size(), 1024u);
    EXPECT_EQ (tap.feed.size(), 1024u);
    EXPECT_EQ (tap.kick.size(), 1024u);
    EXPECT_EQ (tap.bass.size(), 1024u);
    EXPECT_EQ (tap.bass.back(), (rig.main[0][1023] + rig.main[1][1023]) / 2.0f);

    // The next run passes a null sidechain: the kick count must stay at 1024 while the bass count
    // grows to 2048.
    rig.sidechain.clear();
    rig.run (1024, 2048, 256, &tap);
    EXPECT_EQ (tap.kick.size(), 1024u);
    EXPECT_EQ (tap.bass.size(), 2048u);
}

struct AnalyserFeedCase
{
    const char* name;
    int mainChannels;
    int sidechainChannels;
    int blockLength;
    float hpfHz;
    bool badSamples; // a NaN in the bass and an infinity in the kick
};

// The analysers get, sample for sample, what a detector stepped one sample at
// a time would give them: the conditioned sidechain mean and the calibrator
// feed after it, and the dry bass mean, with silence for anything non-finite.
TEST (DuckingEngine, AnalysersGetTheSamplesOfAPerSampleDetector)
{
    const AnalyserFeedCase cases[] = { { "stereo", 2, 2, 256, 0.0f, false },
                                       { "uneven_blocks", 2, 2, 37, 0.0f, false },
                                       { "mono_and_mono_kick", 1, 1, 100, 0.0f, false },
                                       { "stereo_mono_kick_highpass", 2, 1, 256, 100.0f, false },
                                       { "non_finite", 2, 2, 64, 0.0f, true } };

    for (const auto& c : cases)
    {
        auto rig = makeRig (48000.0, 0.5, c.mainChannels, c.sidechainChannels);
        rig.sidechain[0] = noise (0.05, rig.length(), 7); // the channels differ, so their mean counts
        rig.settings.hpfHz = c.hpfHz;
        if (c.badSamples)
        {
            rig.main.back()[1000] = std::numeric_limits<float>::quiet_NaN();
            rig.sidechain.back()[3000] = std::numeric_limits<float>::infinity();
        }
        rig.prepare();
        RecordingTap tap;
        rig.run (0, rig.length(), c.blockLength, &tap);

        // The reference detector gets the rig's rate and settings, which stay constant during the
        // run, so one beginBlock covers all samples.
        DuckDetector detector;
        detector.prepare (rig.sampleRate);
        detector.beginBlock ({ rig.settings.attackMs, rig.settings.releaseMs, rig.settings.hpfHz, rig.settings.lengthPercent });

        const auto length = static_cast<size_t> (rig.length());
        ASSERT_EQ (tap.calibrator.size(), length) << c.name;
        ASSERT_EQ (tap.kick.size(), length) << c.name;
        ASSERT_EQ (tap.bass.size(), length) << c.name;

        for (size_t i = 0; i < length; ++i)
        {
            float side = 0.0f, dry = 0.0f;
            for (const auto& channel : rig.sidechain)
                side += channel[i];
            for (const auto& channel : rig.main)
                dry += channel[i];
            side /= static_cast<float> (c.sidechainChannels);
            dry /= static_cast<float> (c.mainChannels);

            detector.step (side);
            ASSERT_EQ (tap.calibrator[i], DuckDetector::analyserSample (side)) << c.name << " sample " << i;
            ASSERT_EQ (tap.kick[i], tap.calibrator[i]) << c.name << " sample " << i;
            ASSERT_EQ (tap.feed[i], detector.calibratorFeed01()) << c.name << " sample " << i;
            // NaN never equals itself, so the raw mean could not be compared at the bad sample;
            // the expected value goes through finiteOrSilence first.
            ASSERT_EQ (tap.bass[i], finiteOrSilence (dry)) << c.name << " sample " << i;
        }
    }
}

struct HeadroomCase
{
    const char* name;
    bool bypass;
    bool hostPlaying;
    bool copiedSidechain;
    bool expectValue;
};

TEST (DuckingEngine, HeadroomIsMeasuredOnlyWhileArmed)
{
    const HeadroomCase cases[] = { { "playing", false, true, false, true },
                                   { "stopped", false, false, false, false },
                                   { "bypassed", true, true, false, false },
                                   { "copied_sidechain", false, true, true, false } };

    for (const auto& c : cases)
    {
        // The low rate keeps 8.5 seconds cheap to process; the headroom meter needs whole windows
        // of 4 seconds, and two fit.
        auto rig = makeRig (8000.0, 8.5);
        rig.settings.depthDb = 24.0f;
        rig.settings.bypass = c.bypass;
        rig.settings.hostPlaying = c.hostPlaying;
        if (c.copiedSidechain)
            rig.sidechain = rig.main;
        rig.prepare (c.bypass, false);
        rig.runAll();

        // NaN is how the engine reports that there is no measurement.
        EXPECT_EQ (! std::isnan (rig.engine.headroomDb()), c.expectValue) << c.name;
        if (c.expectValue)
        {
            EXPECT_GT (rig.engine.headroomDb(), 0.5f) << c.name;
        }
    }
}

TEST (DuckingEngine, RestingGainDesignsTheCarveOnce)
{
    auto rig = makeRig (48000.0, 0.5);
    // The sidechain is silent but still present, so this is not the missing-sidechain case.
    for (auto& channel : rig.sidechain)
        std::fill (channel.begin(), channel.end(), 0.0f);
    rig.prepare();
    rig.runAll (256);

    // Frequency and Q stay the same from block to block, and so does the design.
    EXPECT_GT (rig.results.size(), 1u);
    EXPECT_EQ (rig.engine.carveCoefficients().recomputations(), 1u);
    EXPECT_EQ (rig.out, rig.main);
}

TEST (DuckingEngine, DefaultsBeforePrepare)
{
    DuckingEngine engine;
    EXPECT_EQ (engine.sampleRate(), 44100.0);
    // 4410 samples are 100 ms at the default 44100 Hz.
    EXPECT_EQ (engine.sidechainCopyDetector().holdSamples(), 4410);
    EXPECT_TRUE (std::isnan (engine.headroomDb()));
    EXPECT_EQ (engine.duckDetector().sidechainHighPass().designedFrequency(), -1.0);
    EXPECT_FALSE (engine.sidechainSilent());
}
} // namespace
} // namespace Thudlantern
