// The engine's carve against the same carve worked out in double precision,
// with the same per-sample gains. Right coefficients are not enough: a kernel
// that rounds badly on the way (the plain single-precision direct form does,
// at low notes and high rates) is caught here. Runs on the SSE and the
// portable build.

#include "../../bench/engine/ExactCarve.h"
#include "../../bench/engine/ReferenceEngine.h"
#include "EngineTestSupport.h"

#include "Engine/CarveFrequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace Thudlantern
{
namespace
{
using namespace Testing;

struct AccuracyCase
{
    const char* name;
    double sampleRate;
    float frequencyHz;
    float width;
    float slopePercent;
    float depthDb;
    bool kicks; // a kick every 250 ms; otherwise a steady sidechain holds the full cut
};

std::ostream& operator<< (std::ostream& os, const AccuracyCase& c) { return os << c.name; }

class CarveAccuracy : public ::testing::TestWithParam<AccuracyCase>
{
};

// The engine's carve lands between −100 dB (C1 at 384 kHz, where its states
// carry the most rounding) and −120 dB; the plain single-precision direct
// form lands between −4 dB (C1 at 384 kHz) and −40 dB (C1 at 48 kHz).
TEST_P (CarveAccuracy, WithinNinetyDecibelsOfTheExactCarve)
{
    constexpr double kMaxErrorDb = -90.0;
    const auto& c = GetParam();
    const int length = static_cast<int> (1.5 * c.sampleRate);

    EngineRig rig;
    rig.sampleRate = c.sampleRate;
    rig.blockSize = 512;
    // Bass around the note, a little above and below it, and an octave up.
    for (int ch = 0; ch < 2; ++ch)
    {
        auto bass = sine (c.frequencyHz, 0.5, c.sampleRate, length, 0.7 * ch);
        const auto below = sine (0.93 * c.frequencyHz, 0.25, c.sampleRate, length);
        const auto above = sine (2.03 * c.frequencyHz, 0.2, c.sampleRate, length, 1.1 * ch);
        for (size_t i = 0; i < bass.size(); ++i)
            bass[i] += below[i] + above[i];
        rig.main.push_back (bass);
    }

    std::vector<float> side (static_cast<size_t> (length), 0.5f);
    if (c.kicks)
        for (int i = 0; i < length; ++i)
        {
            const double t = std::fmod (static_cast<double> (i) / c.sampleRate, 0.25);
            side[static_cast<size_t> (i)] = static_cast<float> (0.8 * std::exp (-t / 0.04) * std::sin (kTwoPi * 55.0 * t));
        }
    rig.sidechain = { side, side };

    rig.settings.carveFrequencyHz = c.frequencyHz;
    rig.settings.width = c.width;
    rig.settings.slopePercent = c.slopePercent;
    rig.settings.depthDb = c.depthDb;
    rig.settings.attackMs = 1.0f;
    rig.settings.releaseMs = 80.0f;
    rig.prepare();
    rig.runAll();

    Reference::EngineWith<Reference::ExactCarve> exact;
    exact.prepare (c.sampleRate, rig.blockSize, false, false);
    std::vector<float> expected[2] = { std::vector<float> (static_cast<size_t> (length)),
                                       std::vector<float> (static_cast<size_t> (length)) };
    for (int start = 0; start < length; start += rig.blockSize)
    {
        const int n = std::min (rig.blockSize, length - start);
        const float* in[] = { rig.main[0].data() + start, rig.main[1].data() + start };
        const float* sc[] = { rig.sidechain[0].data() + start, rig.sidechain[1].data() + start };
        float* out[] = { expected[0].data() + start, expected[1].data() + start };
        exact.process ({ in, out, 2, n, sc, 2 }, rig.settings);
    }

    double errorSquares = 0.0, signalSquares = 0.0;
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < expected[ch].size(); ++i)
        {
            const double e = static_cast<double> (rig.out[ch][i]) - expected[ch][i];
            errorSquares += e * e;
            signalSquares += static_cast<double> (expected[ch][i]) * expected[ch][i];
        }

    const double errorDb = 10.0 * std::log10 (std::max (errorSquares, 1.0e-300) / signalSquares);
    RecordProperty ("errorDb", std::to_string (errorDb));
    EXPECT_LE (errorDb, kMaxErrorDb);
}

INSTANTIATE_TEST_SUITE_P (
    Settings, CarveAccuracy,
    ::testing::Values (AccuracyCase { "c1_384k_held", 384000.0, carveFrequencyHz (0, 0, 0.0f), 0.5f, 40.0f, 24.0f, false },
                       AccuracyCase { "c1_384k_kicks", 384000.0, carveFrequencyHz (0, 0, 0.0f), 0.5f, 40.0f, 24.0f, true },
                       AccuracyCase { "b0_192k_kicks_cascade_wide", 192000.0, carveFrequencyHz (0, 0, -1.0f), 8.0f, 100.0f, 40.0f, true },
                       AccuracyCase { "c1_48k_held", 48000.0, carveFrequencyHz (0, 0, 0.0f), 0.5f, 40.0f, 24.0f, false },
                       AccuracyCase { "c1_48k_kicks", 48000.0, carveFrequencyHz (0, 0, 0.0f), 0.5f, 40.0f, 24.0f, true },
                       AccuracyCase { "a2_44k_kicks_full_bell", 44100.0, carveFrequencyHz (9, 1, 0.0f), 2.0f, 0.0f, 12.0f, true }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace Thudlantern
