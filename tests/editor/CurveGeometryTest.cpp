#include "Editor/Curve/CurveGeometry.h"

#include "Analysis/Spectrum/DisplayAxis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace Thudlantern::Curve
{
namespace
{
// The display at window scale 1 is 695 pixels wide.
constexpr float kWidth = 695.0f, kHeight = 390.0f;

TEST (CurveGeometry, AxisAtRoot55)
{
    const auto plot = makePlot (kWidth, kHeight, 1.0f, 55.0);
    EXPECT_NEAR (plot.hzAt (0.0f), 23.12, 0.01);
    EXPECT_NEAR (plot.hzAt (kWidth), 130.8, 0.05);
    EXPECT_FLOAT_EQ (plot.x (55.0), kWidth / 2.0f);
    EXPECT_EQ (leftEdgeHz (55.0), 23);
    EXPECT_EQ (rightEdgeHz (55.0), 131);
    EXPECT_FLOAT_EQ (plot.top, 16.0f);
    EXPECT_FLOAT_EQ (plot.bottom(), std::round (kHeight - 67.0f));
}

TEST (CurveGeometry, GridAndLabelsAtRoot55)
{
    const auto lines = gridLines (makePlot (kWidth, kHeight, 1.0f, 55.0), 1.0f);
    ASSERT_EQ (lines.size(), 3u); // 30 Hz lies below B0 and never gets a line
    EXPECT_EQ (lines[0].hz, 50.0);
    EXPECT_EQ (lines[1].hz, 80.0);
    EXPECT_EQ (lines[2].hz, 120.0);
    EXPECT_TRUE (lines[0].labelled);
    EXPECT_TRUE (lines[1].labelled);
    EXPECT_FALSE (lines[2].labelled); // its box would reach into the right edge label's room
}

TEST (CurveGeometry, LevelAxis)
{
    const auto plot = makePlot (kWidth, kHeight, 1.0f, 55.0);
    EXPECT_FLOAT_EQ (plot.yDb (0.0f), plot.top);
    EXPECT_FLOAT_EQ (plot.yDb (40.0f), plot.bottom());
    EXPECT_FLOAT_EQ (plot.yDb (80.0f), plot.bottom());
    EXPECT_NEAR (plot.yDb (10.0f), plot.top + std::pow (0.25f, 0.6f) * plot.height, 1e-4);
    EXPECT_FLOAT_EQ (plot.yValue (1.0f), plot.top);
    EXPECT_FLOAT_EQ (plot.yValue (-1.0f), plot.bottom());
}

TEST (CurveGeometry, NonPositiveRootDrawsAsOneHz)
{
    const auto plot = makePlot (kWidth, kHeight, 1.0f, 0.0);
    EXPECT_FLOAT_EQ (plot.x (1.0), kWidth / 2.0f);
}

TEST (CurveGeometry, CarveShape)
{
    CarveShape carve { 55.0, 2.0f, 50.0f, 12.0f };
    EXPECT_DOUBLE_EQ (carve.db (55.0, 12.0), 12.0);
    // w = 0.25, p = 7: at w × 1.25 octaves from the root the weight is e^-1.
    EXPECT_NEAR (carve.weight (55.0 * std::pow (2.0, 0.25 * 1.25)), std::exp (-1.0), 1e-9);
    EXPECT_NEAR (carve.weight (55.0 / std::pow (2.0, 0.25 * 1.25)), std::exp (-1.0), 1e-9);
    EXPECT_LT (carve.weight (110.0), 1e-6);

    const auto plot = makePlot (kWidth, kHeight, 1.0f, 55.0);
    const auto points = carvePoints (plot, carve, 12.0);
    ASSERT_EQ (points.size(), 201u);
    EXPECT_NEAR (points.front().x, 0.0f, 1e-3);
    EXPECT_NEAR (points.back().x, kWidth, 1e-3);
    EXPECT_FLOAT_EQ (points[100].y, plot.yDb (12.0f));
}

TEST (CurveGeometry, SamplingCoversThePlotAndInterpolates)
{
    const auto plot = makePlot (kWidth, kHeight, 1.0f, 55.0);
    std::vector<float> ramp (kDisplayPoints);
    for (int j = 0; j < kDisplayPoints; ++j)
        ramp[(size_t) j] = (float) j / (kDisplayPoints - 1);
    std::vector<juce::Point<float>> points;
    samplePoints (plot, 1.0f, ramp.data(), points);
    EXPECT_FLOAT_EQ (points.front().x, -12.0f);
    EXPECT_FLOAT_EQ (points.back().x, kWidth + 12.0f);
    // The step is at least 6 px, stretched so the points spread evenly from end to end.
    EXPECT_GE (points[1].x - points[0].x, 6.0f);
    EXPECT_LT (points[1].x - points[0].x, 6.1f);
    // The ramp is linear in the axis position, which is linear in x.
    const float x0 = plot.x (12.0), x1 = plot.x (650.0);
    EXPECT_NEAR (valueAt (plot, ramp.data(), (x0 + x1) / 2.0f), 0.5f, 1e-4);
    EXPECT_FLOAT_EQ (valueAt (plot, ramp.data(), x1 + 100.0f), 1.0f);
}

TEST (CurveGeometry, SmoothCurvePassesThroughItsPointsAndKeepsControlsInRange)
{
    const std::vector<juce::Point<float>> points { { 0, 10 }, { 10, 0 }, { 20, 10 }, { 30, 10 } };
    juce::Path path;
    appendSmoothCurve (path, points, 0.0f, 10.0f, false);
    juce::Path::Iterator it (path);
    int segments = 0;
    while (it.next())
        if (it.elementType == juce::Path::Iterator::cubicTo)
        {
            ++segments;
            EXPECT_GE (it.y1, 0.0f);
            EXPECT_LE (it.y2, 10.0f);
            EXPECT_EQ (juce::Point<float> (it.x3, it.y3), points[(size_t) segments]);
        }
    EXPECT_EQ (segments, 3);
}
// An area starts at the bottom edge, rises to the curve, and comes back down: the curve must join
// that first point, or the bottom edge becomes a diagonal and cuts a wedge out of the fill.
TEST (CurveGeometry, AnAreaUnderACurveReachesTheBottomEverywhere)
{
    const std::vector<juce::Point<float>> points { { 0, 2 }, { 10, 1 }, { 20, 2 }, { 30, 1 } };
    juce::Path area;
    area.startNewSubPath (0, 10);
    appendSmoothCurve (area, points, 0.0f, 10.0f, true);
    area.lineTo (30, 10);
    area.closeSubPath();
    for (const auto inside :
         { juce::Point<float> (1, 9.5f), juce::Point<float> (15, 9.5f), juce::Point<float> (29, 9.5f), juce::Point<float> (15, 3) })
        EXPECT_TRUE (area.contains (inside)) << inside.toString();
    EXPECT_FALSE (area.contains (15, 0.5f));
}

// A piece of the curve (used to draw one slice of the display) follows the whole curve exactly.
TEST (CurveGeometry, APieceOfTheCurveHasTheWholeCurvesSegments)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < 12; ++i)
        points.push_back ({ 10.0f * (float) i, 5.0f + 4.0f * std::sin ((float) i) });
    juce::Path whole, piece;
    appendSmoothCurve (whole, points, 0.0f, 10.0f, false);
    appendSmoothCurve (piece, points, 0.0f, 10.0f, false, 3, 7);

    const auto cubics = [] (const juce::Path& path)
    {
        std::vector<std::array<float, 6>> out;
        juce::Path::Iterator it (path);
        while (it.next())
            if (it.elementType == juce::Path::Iterator::cubicTo)
                out.push_back ({ it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 });
        return out;
    };
    const auto all = cubics (whole), part = cubics (piece);
    ASSERT_EQ (part.size(), 4u);
    for (size_t i = 0; i < part.size(); ++i)
        EXPECT_EQ (part[i], all[i + 3]) << i;
    EXPECT_EQ (piece.getBounds().getX(), points[3].x);
}

TEST (CurveGeometry, PointsCoveringAnXRangeReachOneSegmentBeyondIt)
{
    const std::vector<juce::Point<float>> points { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 }, { 40, 0 } };
    const struct
    {
        float x0, x1;
        int first, last;
    } cases[] = {
        { 15, 25, 1, 3 },   // inside
        { 10, 20, 0, 3 },   // ends on points: the neighbours outside them
        { -50, 5, 0, 1 },   // starts before the curve
        { 35, 500, 3, 4 },  // ends after it
        { -50, 500, 0, 4 }, // the whole curve
    };
    for (const auto& c : cases)
    {
        const auto [first, last] = pointsCovering (points, c.x0, c.x1);
        EXPECT_EQ (first, c.first) << c.x0 << " … " << c.x1;
        EXPECT_EQ (last, c.last) << c.x0 << " … " << c.x1;
    }
}
} // namespace
} // namespace Thudlantern::Curve
