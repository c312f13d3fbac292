/*
 * Pins the numbers behind the spectrum display: 2048 points spaced evenly in log frequency from 12
 * to 650 Hz, a tilt that weights higher points more, and a moving-average pass over the points.
 * The tilt tests assume the same axis ends, so a change to the axis breaks both groups.
 */
#include "Analysis/Spectrum/BoxSmoothing.h"
#include "Analysis/Spectrum/DisplayAxis.h"
#include "Analysis/Spectrum/DisplayTilt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace Thudlantern;

TEST (DisplayAxis, EndsAndConversionsAgree)
{
    EXPECT_DOUBLE_EQ (displayFrequency (0), 12.0);
    EXPECT_NEAR (displayFrequency (2047), 650.0, 1e-9);
    EXPECT_NEAR (displayPosition (60.0), 825.0, 0.5);
    EXPECT_NEAR (displayFrequency (819), 59.27, 0.01);

    // Fractional points are included, so neither conversion may round to a whole point.
    for (double point : { 0.0, 1.5, 819.0, 1234.25, 2047.0 })
        EXPECT_NEAR (displayPosition (displayFrequency (point)), point, 1e-9);

    // One octave spans about 355.42 points.
    EXPECT_NEAR (displayPosition (200.0) - displayPosition (100.0), 355.42, 0.01);
}

TEST (DisplayTilt, FourDbPerOctaveAroundSixtyHertz)
{
    EXPECT_NEAR (displayTiltDb (0), 4.0 * std::log2 (12.0 / 60.0), 1e-9);
    EXPECT_NEAR (displayTiltDb (2047), 4.0 * std::log2 (650.0 / 60.0), 1e-9);
    EXPECT_NEAR (displayTiltDb (825), 0.0, 0.02);
    EXPECT_NEAR (displayTiltWeight (2047), std::pow (10.0, displayTiltDb (2047) / 20.0), 1e-12);
}

TEST (DisplayTilt, WeightedPeakFavoursHighPointsOverEqualLowOnes)
{
    std::vector<float> values (kDisplayPoints, 0.0f);
    values[100] = 1.0f;
    values[1800] = 0.5f; // smaller, but tilted up by about 20 dB more
    // Half the value costs about 6 dB, while 1700 points at 355.42 per octave add about 19 dB, so
    // point 1800 wins.
    EXPECT_NEAR (tiltWeightedPeak (values.data()), 0.5 * displayTiltWeight (1800), 1e-9);

    values[1800] = 0.0f;
    EXPECT_NEAR (tiltWeightedPeak (values.data()), displayTiltWeight (100), 1e-12);
}

TEST (BoxSmoothing, RadiusMatchesAnEighthOctaveGaussian)
{
    // The impulse tests below write 2r + 1 as 37, so their numbers hold just for this radius.
    EXPECT_EQ (boxSmoothingRadius(), 18);
}

TEST (BoxSmoothing, KeepsConstantsAndAreaAndRepeatsEdges)
{
    const int r = boxSmoothingRadius();
    std::vector<float> in (kDisplayPoints, 0.25f), out (kDisplayPoints);
    boxSmoothPass (in.data(), out.data(), r);
    for (float v : out)
        ASSERT_NEAR (v, 0.25f, 1e-6f);

    // An impulse away from the edges spreads evenly over 2r + 1 points.
    std::fill (in.begin(), in.end(), 0.0f);
    in[1000] = 37.0f;
    boxSmoothPass (in.data(), out.data(), r);
    EXPECT_FLOAT_EQ (out[1000 - r], 1.0f);
    EXPECT_FLOAT_EQ (out[1000 + r], 1.0f);
    EXPECT_FLOAT_EQ (out[1000 - r - 1], 0.0f);
    EXPECT_FLOAT_EQ (out[1000 + r + 1], 0.0f);

    // At the edge the end value counts r + 1 times for point 0.
    std::fill (in.begin(), in.end(), 0.0f);
    in[0] = 37.0f;
    boxSmoothPass (in.data(), out.data(), r);
    // The window of point 0 runs from -18 to 18: 18 repeats of the end value plus the point
    // itself, 19 in all.
    EXPECT_FLOAT_EQ (out[0], 37.0f * (r + 1) / 37.0f);
    // Point 18 averages points 0 to 36 and meets the impulse once; point 19 starts at 1 and misses
    // it.
    EXPECT_FLOAT_EQ (out[r], 1.0f);
    EXPECT_FLOAT_EQ (out[r + 1], 0.0f);
}

TEST (BoxSmoothing, ZeroRadiusCopies)
{
    std::vector<float> in (kDisplayPoints), out (kDisplayPoints);
    for (int i = 0; i < kDisplayPoints; ++i)
        in[(size_t) i] = (float) (i % 7);
    boxSmoothPass (in.data(), out.data(), 0);
    EXPECT_EQ (in, out);
}
} // namespace
