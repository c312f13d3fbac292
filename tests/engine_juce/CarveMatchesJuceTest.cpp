// The engine's carve against the framework's peak filter used literally, per
// sample and per channel. The engine shares coefficients between channels,
// designs once per block and skips unchanged gains; none of that may change a
// single output bit while the carve is working.

#include <juce_dsp/juce_dsp.h>

#include "../../bench/engine/ReferenceCarve.h"
#include "../../bench/engine/SyntheticMix.h"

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
using Maker = juce::dsp::IIR::ArrayCoefficients<float>;

// Walks a grid of rates, frequencies, Q values and gains and compares the engine's five
// coefficients with those of JUCE's makePeakFilter. ASSERT_EQ on floats demands the same value,
// not a close one, so merely reordering the arithmetic in the maker can be enough to fail here.
TEST (CarveMatchesJuce, PeakCoefficientsAreBitIdentical)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const float hz : { 30.87f, 55.0f, 65.40639f, 67.32f, 130.8f, 261.63f })
            for (const float q : { 0.5f, 1.0f, 3.3f, 8.0f })
            {
                PeakCoefficientMaker maker;
                // The maker is set up once per rate, frequency and Q and then asked for many
                // gains, so anything one call to make leaves behind for the next shows up as a
                // mismatch.
                maker.setup (rate, hz, q);

                // From −40 dB in steps of 0.37 dB the last gain tried is about −0.04 dB; exactly 0
                // dB is not among them.
                for (float gainDb = -40.0f; gainDb <= 0.0f; gainDb += 0.37f)
                {
                    const float factor = peakGainFactor (gainDb);
                    juce::dsp::IIR::Coefficients<float> expected;
                    expected = Maker::makePeakFilter (rate, hz, q, factor);
                    // JUCE stores the coefficients with a0 already divided out, in the order b0,
                    // b1, b2, a1, a2, which fixes the indices below.
                    const auto* e = expected.getRawCoefficients();
                    const auto ours = maker.make (factor);

                    ASSERT_EQ (ours.b0, e[0]) << rate << " " << hz << " " << q << " " << gainDb;
                    ASSERT_EQ (ours.b1, e[1]);
                    ASSERT_EQ (ours.b2, e[2]);
                    ASSERT_EQ (ours.a1, e[3]);
                    ASSERT_EQ (ours.a2, e[4]);
                }
            }
}

// Runs one channel through both filters sample by sample, with a new gain each time. Both carry
// filter history, so they must start at rest and see the same samples in the same order; an early
// difference would carry into what follows.
TEST (CarveMatchesJuce, CarveChannelIsBitIdenticalWhileTheGainMoves)
{
    constexpr double kRate = 48000.0;
    constexpr float kHz = 65.40639f, kQ = 6.0f, kSlope = 0.35f;
    PeakCoefficientMaker maker;
    maker.setup (kRate, kHz, kQ);

    Reference::ReferenceCarve reference;
    reference.prepare (kRate, 512);
    CarveChannel channel;
    channel.reset();

    const auto mix = Synthetic::makeBassAndKick (kRate, 1.0);
    for (int i = 0; i < mix.bass.size(); ++i)
    {
        // A gain that sweeps down to −30 dB and back, never resting at 0 dB.
        const float gainDb = -0.5f - 15.0f * (1.0f - std::cos (static_cast<float> (i) * 0.0007f));
        const float x = mix.bass.left[static_cast<size_t> (i)];
        const float expected = reference.processSample (0, x, kHz, kQ, gainDb, kSlope);
        // The channel takes two designs, one for the full gain and one for a quarter of it in
        // decibels, for example −20 dB and −5 dB. The reference is given the plain gain only, so
        // the quarter has to agree with what it works out itself.
        const float actual =
            channel.process (x, maker.make (peakGainFactor (gainDb)), maker.make (peakGainFactor (0.25f * gainDb)), kSlope, false);
        ASSERT_EQ (actual, expected) << "sample " << i;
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

// Whole blocks with the engine's detector driving both carves. Where the gain
// rests at exactly 0 dB on a filter at rest the engine passes the input
// through untouched, which the literal filter only approximates to a rounding
// step; hence the tolerance instead of equality.
TEST_P (CarveMatchesJuceEngine, OutputWithinOneMillionth)
{
    const auto& c = GetParam();
    const auto mix = Synthetic::makeBassAndKick (c.sampleRate, 4.0);
    const int length = mix.bass.size();

    DuckingEngine engine;
    Reference::ReferenceEngine reference;
    engine.prepare (c.sampleRate, c.blockSize, false, false);
    reference.prepare (c.sampleRate, c.blockSize, false, false);

    BlockSettings settings;
    settings.carveFrequencyHz = c.frequencyHz;
    settings.width = c.width;
    settings.slopePercent = c.slopePercent;
    settings.depthDb = c.depthDb;
    settings.attackMs = 2.0f;
    settings.releaseMs = 80.0f;
    settings.hpfHz = c.hpfHz;
    settings.lengthPercent = c.lengthPercent;

    std::vector<float> ours[2], theirs[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        ours[ch].resize (static_cast<size_t> (length));
        theirs[ch].resize (static_cast<size_t> (length));
    }

    for (int start = 0; start < length; start += c.blockSize)
    {
        const int n = std::min (c.blockSize, length - start);
        // Both engines read the same bass and kick but write to buffers of their own, so neither
        // sees the other's output.
        const float* in[] = { mix.bass.left.data() + start, mix.bass.right.data() + start };
        const float* side[] = { mix.kick.left.data() + start, mix.kick.right.data() + start };
        float* a[] = { ours[0].data() + start, ours[1].data() + start };
        float* b[] = { theirs[0].data() + start, theirs[1].data() + start };
        engine.process ({ in, a, 2, n, side, 2 }, settings, nullptr);
        reference.process ({ in, b, 2, n, side, 2 }, settings);
    }

    double largest = 0.0;
    int64_t differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < ours[ch].size(); ++i)
        {
            largest = std::max (largest, static_cast<double> (std::abs (ours[ch][i] - theirs[ch][i])));
            differing += ours[ch][i] != theirs[ch][i] ? 1 : 0;
        }

    // The count of unequal samples is only reported; the verdict rests on the largest difference
    // over both channels.
    RecordProperty ("differingSamples", static_cast<int> (differing));
    EXPECT_LE (largest, 1.0e-6) << differing << " samples differ";
}

INSTANTIATE_TEST_SUITE_P (Settings, CarveMatchesJuceEngine,
                          ::testing::Values (EngineCase { "c2_full_bell", 48000.0, 512, 65.40639f, 0.5f, 0.0f, 12.0f, 0.0f, 100.0f },
                                             EngineCase { "c2_cascade", 48000.0, 512, 65.40639f, 0.5f, 100.0f, 12.0f, 0.0f, 100.0f },
                                             EngineCase { "a1_blend_hpf_length", 44100.0, 480, 55.0f, 4.0f, 70.0f, 24.0f, 100.0f, 50.0f },
                                             EngineCase { "c4_deep_small_blocks", 96000.0, 64, 261.6f, 8.0f, 30.0f, 40.0f, 0.0f, 100.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace Thudlantern
