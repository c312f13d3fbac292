// The engine's carve against the framework's peak filter used literally, per
// sample and per channel. The engine shares coefficients between channels,
// designs once per block, skips unchanged gains and carries its coefficients
// and states in a form that keeps their precision. The framework in double
// precision is the measure: the engine must agree with it to well below a
// float's own rounding of the output's level, and must be closer to it than
// the framework's own single-precision filter is.

#include <juce_dsp/juce_dsp.h>

#include "../../bench/engine/ReferenceCarve.h"
#include "../../bench/engine/SyntheticMix.h"
#include "../engine/PeakResponse.h"

#include "Engine/CarveChannel.h"
#include "Engine/DuckingEngine.h"
#include "Engine/PeakCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace Thudlantern
{
namespace
{
using DoubleMaker = juce::dsp::IIR::ArrayCoefficients<double>;

// Relative difference of two signals in dB (their difference's energy over the reference's).
double relativeErrorDb (const std::vector<float>& actual, const std::vector<float>& reference)
{
    double error = 0.0, signal = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        const double e = static_cast<double> (actual[i]) - reference[i];
        error += e * e;
        signal += static_cast<double> (reference[i]) * reference[i];
    }
    return 10.0 * std::log10 (std::max (error, 1.0e-300) / signal);
}

// Our three numbers set the very filter of the framework's design in double:
// b0 − 1, 1 − a2 and a1 + 2 − (1 − a2) are what p, d and sigma stand for,
// each to a few float roundings of its own size.
TEST (CarveMatchesJuce, PeakCoefficientsAreTheFrameworksDesign)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 384000.0 })
        for (const float hz : { 30.87f, 55.0f, 65.40639f, 67.32f, 130.8f, 261.63f })
            for (const float q : { 0.5f, 1.0f, 3.3f, 8.0f })
            {
                PeakCoefficientMaker maker;
                maker.setup (rate, hz, q);

                for (float gainDb = -40.0f; gainDb <= 0.0f; gainDb += 0.37f)
                {
                    const float factor = peakGainFactor (gainDb);
                    const auto e = DoubleMaker::makePeakFilter (rate, hz, q, factor);
                    const double a0 = e[3];
                    const double p = e[0] / a0 - 1.0, d = 1.0 - e[5] / a0, sigma = e[4] / a0 + 2.0 - d;
                    const auto ours = maker.make (factor);

                    SCOPED_TRACE (testing::Message() << rate << " Hz, " << hz << " Hz, Q " << q << ", " << gainDb << " dB");
                    EXPECT_NEAR (ours.p, p, 1.0e-6 * std::abs (p));
                    EXPECT_NEAR (ours.d, d, 1.0e-6 * d);
                    EXPECT_NEAR (ours.sigma, sigma, 1.0e-6 * sigma);
                }
            }
}

// One channel, its coefficients per sample, against the framework's filters
// in double with coefficients of their own per sample, while the gain sweeps
// and never rests; at a usual rate and at the highest, where the precision
// matters most.
TEST (CarveMatchesJuce, CarveChannelFollowsTheDoubleFrameworkWhileTheGainMoves)
{
    constexpr float kHz = 32.703197f, kQ = 6.0f, kSlope = 0.35f;
    for (const double rate : { 48000.0, 384000.0 })
    {
        PeakCoefficientMaker maker;
        maker.setup (rate, kHz, kQ);
        Reference::FrameworkCarve<double> exact;
        exact.prepare (rate, 512);
        CarveChannel channel;
        channel.reset();

        const auto mix = Synthetic::makeBassAndKick (rate, 1.0);
        std::vector<float> ours, theirs;
        for (int i = 0; i < mix.bass.size(); ++i)
        {
            // A gain that sweeps down to −30 dB and back, never resting at 0 dB.
            const float gainDb =
                -0.5f - 15.0f * (1.0f - std::cos (static_cast<float> (i) * 0.0007f * 48000.0f / static_cast<float> (rate)));
            const float x = mix.bass.left[static_cast<size_t> (i)];
            theirs.push_back (exact.processSample (0, x, kHz, kQ, gainDb, kSlope));
            ours.push_back (
                channel.process (x, maker.make (peakGainFactor (gainDb)), maker.make (peakGainFactor (0.25f * gainDb)), kSlope, false));
        }

        EXPECT_LE (relativeErrorDb (ours, theirs), -110.0) << rate << " Hz";
    }
}

struct EngineCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    double sampleRate;
    int blockSize;
    float frequencyHz;
    float width;
    float slopePercent;
    float depthDb;
    float hpfHz;
    float lengthPercent;
};

// GoogleTest prints the parameter with this when a case fails; without it the output would be a
// dump of raw bytes.
std::ostream& operator<< (std::ostream& os, const EngineCase& c) { return os << c.name; }

class CarveMatchesJuceEngine : public ::testing::TestWithParam<EngineCase>
{
};

template <typename Engine>
std::array<std::vector<float>, 2> render (Engine& engine, const EngineCase& c, const Synthetic::Mix& mix, const BlockSettings& settings)
{
    const int length = mix.bass.size();
    std::array<std::vector<float>, 2> out { std::vector<float> (static_cast<size_t> (length)),
                                            std::vector<float> (static_cast<size_t> (length)) };
    engine.prepare (c.sampleRate, c.blockSize, false, false);
    for (int start = 0; start < length; start += c.blockSize)
    {
        const int n = std::min (c.blockSize, length - start);
        const float* in[] = { mix.bass.left.data() + start, mix.bass.right.data() + start };
        const float* side[] = { mix.kick.left.data() + start, mix.kick.right.data() + start };
        float* dst[] = { out[0].data() + start, out[1].data() + start };
        if constexpr (std::is_same_v<Engine, DuckingEngine>)
            engine.process ({ in, dst, 2, n, side, 2 }, settings, nullptr);
        else
            engine.process ({ in, dst, 2, n, side, 2 }, settings);
    }
    return out;
}

// Whole blocks with the engine's detector driving both carves. The engine
// stays within −110 dB of the framework in double; the framework's float
// filter itself is far noisier at these notes (around −40 to −90 dB), and
// the engine is never further from it than it is from the double framework.
TEST_P (CarveMatchesJuceEngine, OutputFollowsTheDoubleFramework)
{
    const auto& c = GetParam();
    const auto mix = Synthetic::makeBassAndKick (c.sampleRate, 4.0);

    BlockSettings settings;
    settings.carveFrequencyHz = c.frequencyHz;
    settings.width = c.width;
    settings.slopePercent = c.slopePercent;
    settings.depthDb = c.depthDb;
    settings.attackMs = 2.0f;
    settings.releaseMs = 80.0f;
    settings.hpfHz = c.hpfHz;
    settings.lengthPercent = c.lengthPercent;

    DuckingEngine engine;
    Reference::EngineWith<Reference::FrameworkCarve<double>> exact;
    Reference::ReferenceEngine framework;
    const auto ours = render (engine, c, mix, settings);
    const auto expected = render (exact, c, mix, settings);
    const auto floatFramework = render (framework, c, mix, settings);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const double oursDb = relativeErrorDb (ours[ch], expected[ch]);
        const double frameworkDb = relativeErrorDb (floatFramework[ch], expected[ch]);
        RecordProperty ("errorDb", std::to_string (oursDb));
        RecordProperty ("floatFrameworkErrorDb", std::to_string (frameworkDb));
        EXPECT_LE (oursDb, -110.0) << "channel " << ch;
        EXPECT_LE (relativeErrorDb (ours[ch], floatFramework[ch]), frameworkDb + 1.0) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, CarveMatchesJuceEngine,
                          ::testing::Values (EngineCase { "c2_full_bell", 48000.0, 512, 65.40639f, 0.5f, 0.0f, 12.0f, 0.0f, 100.0f },
                                             EngineCase { "c2_cascade", 48000.0, 512, 65.40639f, 0.5f, 100.0f, 12.0f, 0.0f, 100.0f },
                                             EngineCase { "a1_blend_hpf_length", 44100.0, 480, 55.0f, 4.0f, 70.0f, 24.0f, 100.0f, 50.0f },
                                             EngineCase { "c4_deep_small_blocks", 96000.0, 64, 261.6f, 8.0f, 30.0f, 40.0f, 0.0f, 100.0f },
                                             EngineCase { "c1_highest_rate", 384000.0, 512, 32.703197f, 0.5f, 40.0f, 24.0f, 0.0f, 100.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace Thudlantern
