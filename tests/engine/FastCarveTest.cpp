// The carve's polynomial gain factors against the power function, and the
// engine built on them against the engine with the power function's factors.
// The bells are steep enough near their poles that a single factor one float
// step off moves the output by about 1e-4 at full scale, so "close" factors
// would not do. Runs on the SSE and the portable build.

#include "EngineTestSupport.h"

#include "Engine/CarveFrequency.h"
#include "Engine/DuckingEngine.h"
#include "Engine/PeakCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace Thudlantern
{
namespace
{
using namespace Testing;

struct Factors
{
    std::vector<float> full, quarter;
};

Factors fastFactors (const std::vector<float>& gainsDb)
{
    Factors f { std::vector<float> (gainsDb.size()), std::vector<float> (gainsDb.size()) };
    fastPeakGainFactors (gainsDb.data(), static_cast<int> (gainsDb.size()), f.full.data(), f.quarter.data());
    return f;
}

// Exactly the power function's factors, over the carve's whole range in fine
// steps and beyond it; the SSE and the portable build both run this.
TEST (FastGainFactors, EqualThePowerFunction)
{
    std::vector<float> gains;
    for (int i = 0; i <= 2000000; ++i)
        gains.push_back (-40.0f * static_cast<float> (i) / 2000000.0f);
    for (float g = -420.0f; g <= 6.0f; g += 0.0173f)
        gains.push_back (g);
    // An odd count reaches the scalar remainder of the vector loop too.
    gains.push_back (-3.0f);

    const auto f = fastFactors (gains);
    int64_t differing = 0;
    for (size_t i = 0; i < gains.size(); ++i)
    {
        differing += f.full[i] != peakGainFactor (gains[i]) ? 1 : 0;
        differing += f.quarter[i] != peakGainFactor (0.25f * gains[i]) ? 1 : 0;
    }
    EXPECT_EQ (differing, 0);
}

TEST (FastGainFactors, KeepUnityExactAndTheSilenceFloor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> gains { 0.0f, -0.0f, -1.0e-30f, -1.0e-9f, -100.0f, -100.0001f, -400.0f, -399.99f, nan, -inf, 1.0e-30f };
    const auto f = fastFactors (gains);

    struct Expected
    {
        float full, quarter;
    };
    const Expected expected[] = {
        { 1.0f, 1.0f },
        { 1.0f, 1.0f },
        { 1.0f, 1.0f },
        { 1.0f, 1.0f },
        { 0.0f, peakGainFactor (-25.0f) },
        { 0.0f, peakGainFactor (0.25f * -100.0001f) },
        { 0.0f, 0.0f },
        { 0.0f, peakGainFactor (0.25f * -399.99f) },
        { 0.0f, 0.0f },
        { 0.0f, 0.0f },
        { 1.0f, 1.0f },
    };
    for (size_t i = 0; i < gains.size(); ++i)
    {
        SCOPED_TRACE (gains[i]);
        EXPECT_EQ (f.full[i], expected[i].full);
        EXPECT_EQ (f.quarter[i], expected[i].quarter);
    }
}

struct CarveCase
{
    const char* name;
    int channels;
    float amplitude; // of the bass; 1 is full scale
    float depthDb;
    float slopePercent;
    float width;
    bool everyNote; // every root and octave instead of C2 alone
    bool nanBurst;  // a NaN in the bass and in the sidechain mid-way
};

struct CarveRun
{
    std::vector<std::vector<float>> out;
};

// Bass on the carve's note and its octave, a kick every 250 ms on the sidechain.
CarveRun runCarve (const CarveCase& c, float frequencyHz, bool exactFactors)
{
    constexpr double kRate = 48000.0;
    constexpr int kLength = 24000;
    EngineRig rig;
    rig.sampleRate = kRate;
    rig.blockSize = 512;
    rig.engine.setExactGainFactors (exactFactors);

    for (int ch = 0; ch < c.channels; ++ch)
    {
        auto bass = sine (frequencyHz, 0.7 * c.amplitude, kRate, kLength, 0.3 * ch);
        const auto octave = sine (2.0 * frequencyHz, 0.3 * c.amplitude, kRate, kLength);
        for (size_t i = 0; i < bass.size(); ++i)
            bass[i] += octave[i];
        rig.main.push_back (bass);
    }

    std::vector<float> kick (kLength, 0.0f);
    for (int i = 0; i < kLength; ++i)
    {
        const double t = static_cast<double> (i % 12000) / kRate;
        kick[static_cast<size_t> (i)] = t < 0.2 ? static_cast<float> (0.8 * std::exp (-t / 0.05) * std::sin (kTwoPi * 60.0 * t)) : 0.0f;
    }
    rig.sidechain = { kick, kick };

    if (c.nanBurst)
    {
        for (auto& channel : rig.main)
            channel[9000] = std::numeric_limits<float>::quiet_NaN();
        rig.sidechain[0][13000] = std::numeric_limits<float>::quiet_NaN();
    }

    rig.settings.carveFrequencyHz = frequencyHz;
    rig.settings.width = c.width;
    rig.settings.slopePercent = c.slopePercent;
    rig.settings.depthDb = c.depthDb;
    rig.settings.attackMs = 1.0f;
    rig.settings.releaseMs = 60.0f;
    rig.prepare();
    rig.runAll();
    return { rig.out };
}

// Largest difference between two runs; NaN samples must sit at the same places.
double largestDifference (const CarveRun& a, const CarveRun& b)
{
    double largest = 0.0;
    for (size_t ch = 0; ch < a.out.size(); ++ch)
        for (size_t i = 0; i < a.out[ch].size(); ++i)
        {
            const float x = a.out[ch][i], y = b.out[ch][i];
            if (std::isnan (x) || std::isnan (y))
            {
                if (std::isnan (x) != std::isnan (y))
                    return std::numeric_limits<double>::infinity();
                continue;
            }
            largest = std::max (largest, static_cast<double> (std::abs (x - y)));
        }
    return largest;
}

class FastCarve : public ::testing::TestWithParam<CarveCase>
{
};

TEST_P (FastCarve, WithinOneMillionthOfTheExactFactorsCarve)
{
    const auto& c = GetParam();
    double largest = 0.0;
    for (int root = 0; root < 12; ++root)
        for (int octave = 0; octave < 3; ++octave)
        {
            if (! c.everyNote && (root != 0 || octave != 1))
                continue;
            const float hz = carveFrequencyHz (root, octave, 0.0f);
            const double difference = largestDifference (runCarve (c, hz, false), runCarve (c, hz, true));
            ASSERT_LE (difference, 1.0e-6) << "root " << root << " octave " << octave;
            largest = std::max (largest, difference);
        }

    RecordProperty ("largestDifference", std::to_string (largest));
    std::cout << "  " << std::left << std::setw (28) << c.name << " largest |fast - exact| = " << largest << "\n";
}

TEST (FastCarve, DepthZeroNullsExactly)
{
    const CarveCase c { "depth0", 2, 1.0f, 0.0f, 50.0f, 2.0f, false, false };
    const auto run = runCarve (c, carveFrequencyHz (0, 1, 0.0f), false);
    // The dry bass of runCarve, rebuilt.
    for (int ch = 0; ch < 2; ++ch)
    {
        auto bass = sine (carveFrequencyHz (0, 1, 0.0f), 0.7, 48000.0, 24000, 0.3 * ch);
        const auto octave = sine (2.0 * carveFrequencyHz (0, 1, 0.0f), 0.3, 48000.0, 24000);
        for (size_t i = 0; i < bass.size(); ++i)
            ASSERT_EQ (run.out[static_cast<size_t> (ch)][i], bass[i] + octave[i]) << "channel " << ch << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, FastCarve,
                          ::testing::Values (CarveCase { "full_scale_depth40_slope0", 2, 1.0f, 40.0f, 0.0f, 2.0f, false, false },
                                             CarveCase { "full_scale_depth40_slope100", 2, 1.0f, 40.0f, 100.0f, 2.0f, false, false },
                                             CarveCase { "every_note_slope0", 2, 0.5f, 18.0f, 0.0f, 2.0f, true, false },
                                             CarveCase { "every_note_slope100", 2, 0.5f, 18.0f, 100.0f, 2.0f, true, false },
                                             CarveCase { "every_note_depth40_narrow", 2, 1.0f, 40.0f, 40.0f, 0.5f, true, false },
                                             CarveCase { "every_note_mono_wide", 1, 1.0f, 24.0f, 60.0f, 8.0f, true, false },
                                             CarveCase { "nan_recovery_stereo", 2, 1.0f, 40.0f, 40.0f, 2.0f, false, true },
                                             CarveCase { "nan_recovery_mono", 1, 1.0f, 40.0f, 100.0f, 2.0f, false, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace Thudlantern
