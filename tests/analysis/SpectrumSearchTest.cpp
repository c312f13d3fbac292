#include "Analysis/Spectrum/DisplayAxis.h"
#include "Analysis/Snapshot/SpectrumSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace Thudlantern;

class SpectrumSearchTest : public testing::Test
{
protected:
    std::vector<float> bins = std::vector<float> (kDisplayPoints, 0.1f);
};

TEST_F (SpectrumSearchTest, StrongestFrequencyRefinesBetweenPoints)
{
    bins[1000] = 1.0f;
    EXPECT_NEAR (strongestFrequency (bins.data(), 30.0, 260.0), displayFrequency (1000), 1e-9);

    bins[1001] = 0.6f; // the parabola leans toward the stronger neighbour
    const double refined = strongestFrequency (bins.data(), 30.0, 260.0);
    EXPECT_GT (refined, displayFrequency (1000));
    EXPECT_LT (refined, displayFrequency (1000.5));
    EXPECT_NEAR (displayPosition (refined), 1000.0 + 0.5 * (0.1 - 0.6) / (0.1 - 2.0 + 0.6), 1e-6);
}

TEST_F (SpectrumSearchTest, EqualMaximaGiveTheLowestPoint)
{
    for (int point : { 700, 900, 1100 })
        bins[(size_t) point] = 1.0f;
    EXPECT_NEAR (strongestFrequency (bins.data(), 20.0, 400.0), displayFrequency (700), 1e-9);
    // At the start of a plateau the parabola through (0.1, 1, 1) moves half a point, no further.
    std::fill (bins.begin() + 701, bins.begin() + 705, 1.0f);
    EXPECT_NEAR (strongestFrequency (bins.data(), 20.0, 400.0), displayFrequency (700.5), 1e-9);
}

struct EdgeCase
{
    const char* name;
    int peakPoint;
    double lowHz, highHz;
    double expectedHz;
};

class StrongestFrequencyEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P (StrongestFrequencyEdges, StaysInsideTheRangeAndTheAxis)
{
    const auto& c = GetParam();
    std::vector<float> bins (kDisplayPoints, 0.1f);
    bins[(size_t) c.peakPoint] = 1.0f;
    if (c.peakPoint > 0)
        bins[(size_t) c.peakPoint - 1] = 0.5f; // would pull the refinement outward if it ran at an end
    EXPECT_NEAR (strongestFrequency (bins.data(), c.lowHz, c.highHz), c.expectedHz, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Edges, StrongestFrequencyEdges, testing::Values (
    // At the ends of the axis there is no neighbour to refine with.
    EdgeCase { "first point", 0, 5.0, 100.0, 12.0 },
    EdgeCase { "last point", 2047, 100.0, 2000.0, 650.0 },
    // A range reaching beyond the axis is searched on the axis only; the result
    // is never outside the requested range.
    // The last searched point for 640 Hz is 2040 (641.4 Hz); the result is clamped to 640.
    EdgeCase { "range clamps result", 2040, 100.0, 640.0, 640.0 },
    EdgeCase { "reversed range", 0, 100.0, 5.0, 12.0 }));

struct ClearPeakCase
{
    const char* name;
    double hz;
    float centre, below, above;
    bool expected;
};

class IsClearPeak : public testing::TestWithParam<ClearPeakCase> {};

TEST_P (IsClearPeak, ComparesTheCentreWithBothFlanks)
{
    const auto& c = GetParam();
    std::vector<float> bins (kDisplayPoints, 1.0f);
    const double g = std::clamp (displayPosition (c.hz), 0.0, 2047.0);
    const double w = 300.0 / (1200.0 * std::log2 (650.0 / 12.0) / 2047.0);
    bins[(size_t) std::lround (std::clamp (g - w, 0.0, 2047.0))] = c.below;
    bins[(size_t) std::lround (std::clamp (g + w, 0.0, 2047.0))] = c.above;
    bins[(size_t) std::lround (g)] = c.centre; // where a flank clamps onto the centre, the centre wins
    EXPECT_EQ (isClearPeak (bins.data(), c.hz, 3.0, 300.0), c.expected) << c.name;
}

const float k3dB = std::pow (10.0f, -3.0f / 20.0f);

INSTANTIATE_TEST_SUITE_P (Cases, IsClearPeak, testing::Values (
    ClearPeakCase { "both flanks 6 dB down", 80.0, 1.0f, 0.5f, 0.5f, true },
    ClearPeakCase { "just over 3 dB down", 80.0, 1.0f, k3dB * 0.9999f, k3dB * 0.9999f, true },
    ClearPeakCase { "one flank too high", 80.0, 1.0f, 0.5f, 0.8f, false },
    ClearPeakCase { "other flank too high", 80.0, 1.0f, 0.8f, 0.5f, false },
    ClearPeakCase { "zero flanks are floored, not -inf", 80.0, 1.0e-6f, 0.0f, 0.0f, true },
    ClearPeakCase { "a dip is no peak", 80.0, 0.1f, 1.0f, 1.0f, false },
    // Near the ends the flanks clamp onto the axis end; at the very end the
    // centre is its own flank and can never stand out.
    ClearPeakCase { "low end", 13.0, 1.0f, 0.5f, 0.5f, true },
    ClearPeakCase { "at the top", 700.0, 1.0f, 1.0f, 0.5f, false }));

TEST_F (SpectrumSearchTest, ClearPeakLooksOnlyAtTheFlanksNotInBetween)
{
    const double g = displayPosition (100.0);
    const int c = (int) std::lround (g);
    const int lo = (int) std::lround (g - 88.86); // 300 cents below
    bins[(size_t) c] = 1.0f; // flanks stay at 0.1, 20 dB down

    bins[(size_t) c - 40] = 5.0f; // a stronger point inside the half width is ignored
    EXPECT_TRUE (isClearPeak (bins.data(), 100.0, 3.0, 300.0));

    bins[(size_t) lo] = 1.0f;
    EXPECT_FALSE (isClearPeak (bins.data(), 100.0, 3.0, 300.0));
    EXPECT_TRUE (isClearPeak (bins.data(), 100.0, 0.0, 300.0)) << "equal levels pass a 0 dB test";
}

} // namespace
