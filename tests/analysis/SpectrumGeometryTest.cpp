/*
 * Checks the two parts that prepare audio for the low-frequency spectrum: the decimation and
 * window sizes derived from a sample rate, and the low-pass that runs ahead of the decimation.
 * They depend on each other, since the decimated rate decides which frequencies fold back onto the
 * display and so how much the filter must remove. The filter is judged by the response computed
 * from its coefficients, without running a signal through it.
 */
#include "Analysis/Spectrum/AntiAliasLowPass.h"
#include "Analysis/Spectrum/SpectrumGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Thudlantern;

struct GeometryCase
{
    double sampleRate;
    int decimation;
    double decimatedRate;
    int windowLength, hop, fftSize;
    float gain;
};

class SpectrumGeometryAtRate : public testing::TestWithParam<GeometryCase> {};

TEST_P (SpectrumGeometryAtRate, MatchesTheRateTable)
{
    const auto& c = GetParam();
    const auto g = spectrumGeometryFor (c.sampleRate);
    EXPECT_EQ (g.decimation, c.decimation);
    EXPECT_NEAR (g.decimatedRate, c.decimatedRate, 0.01);
    EXPECT_EQ (g.windowLength, c.windowLength);
    EXPECT_EQ (g.hop, c.hop);
    EXPECT_EQ (g.fftSize, c.fftSize);
    // The order is the base-2 logarithm of the size, so the two must change together.
    EXPECT_EQ (1 << g.fftOrder, g.fftSize);
    EXPECT_NEAR (g.gain, c.gain, 1e-4);
}

// At 44100 Hz the rate is divided by 11, giving 4009.09 Hz; 0.3 s of that is 1202 whole samples,
// and 2048 is the next power of two. The gain is the same 0.3 s at the full rate, 13230 samples,
// divided by 1202, which is why it is not exactly 11.
INSTANTIATE_TEST_SUITE_P (Rates, SpectrumGeometryAtRate, testing::Values (
    GeometryCase { 22050.0, 5, 4410.0, 1323, 44, 2048, 5.0f },
    GeometryCase { 44100.0, 11, 4009.09, 1202, 40, 2048, 11.0067f },
    GeometryCase { 48000.0, 12, 4000.0, 1200, 40, 2048, 12.0f },
    GeometryCase { 96000.0, 24, 4000.0, 1200, 40, 2048, 24.0f },
    // Below 8 kHz there is nothing to decimate.
    GeometryCase { 7999.0, 1, 7999.0, 2399, 80, 4096, 1.0f },
    GeometryCase { 8000.0, 2, 4000.0, 1200, 40, 2048, 2.0f },
    // Degenerate rates still give a usable, minimal window.
    GeometryCase { 10.0, 1, 10.0, 8, 1, 8, 1.0f }));

double magnitudeAt (const AntiAliasLowPass& filter, double hz, double sampleRate)
{
    // Product of the sections' responses at e^{jw}.
    const double w = 2.0 * M_PI * hz / sampleRate;
    double magnitude = 1.0;
    for (int i = 0; i < AntiAliasLowPass::kSections; ++i)
    {
        const auto& s = filter.section (i);
        // Numerator and denominator are split into real and imaginary parts. Delays turn the phase
        // backwards, hence the minus signs, and the leading denominator coefficient is taken as 1.
        const double nr = s.b0 + s.b1 * std::cos (w) + s.b2 * std::cos (2 * w);
        const double ni = -(s.b1 * std::sin (w) + s.b2 * std::sin (2 * w));
        const double dr = 1.0 + s.a1 * std::cos (w) + s.a2 * std::cos (2 * w);
        const double di = -(s.a1 * std::sin (w) + s.a2 * std::sin (2 * w));
        magnitude *= std::sqrt ((nr * nr + ni * ni) / (dr * dr + di * di));
    }
    return magnitude;
}

TEST (AntiAliasLowPass, PassesTheDisplayBandAndStopsWhatWouldFoldIntoIt)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        AntiAliasLowPass filter;
        filter.design (rate);
        // A frequency f below the decimated rate folds to that rate minus f. At 4000 Hz, 3350
        // lands on 650, the top of the axis, while 3000 lands on 1000, outside it.
        const double decimatedRate = spectrumGeometryFor (rate).decimatedRate;
        SCOPED_TRACE (rate);

        EXPECT_NEAR (magnitudeAt (filter, 1.0, rate), 1.0, 1e-3);
        EXPECT_NEAR (magnitudeAt (filter, 650.0, rate), 1.0, 0.05); // Butterworth: flat to the top of the axis
        EXPECT_NEAR (magnitudeAt (filter, 800.0, rate), std::sqrt (0.5), 0.02);
        // Anything that would alias back onto 650 Hz is at least 80 dB down.
        EXPECT_LT (magnitudeAt (filter, decimatedRate - 650.0, rate), 1e-4);
    }
}

// Exact equality is intended: until design is called, process must return each sample unchanged.
TEST (AntiAliasLowPass, PassesThroughUntilDesigned)
{
    AntiAliasLowPass filter;
    for (float x : { 1.0f, -0.5f, 0.25f, 0.0f })
        EXPECT_EQ (filter.process (x), x);
}
} // namespace
