/*
 * Turns frequencies, levels and curve values into pixel positions, on a horizontal axis that
 * counts octaves from the root. A Plot from makePlot carries the size and root that the other
 * mappings rely on, so points computed with one Plot don't fit another. Carve and spectrum values
 * become point lists sorted by x, which appendSmoothCurve joins into a path, whole or limited to
 * the range pointsCovering picks.
 */
#include "Editor/Curve/CurveGeometry.h"

#include "Analysis/Spectrum/DisplayAxis.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern::Curve
{
// hz must be above zero for the logarithm. With root 55 and width 800, 110 Hz is one octave up: (1
// / 1.25 * 0.5 + 0.5) * 800 = 720.
float Plot::x (double hz) const
{
    const double r = root > 0.0 ? root : 1.0;
    return (float) (((std::log2 (hz / r) / kOctavesEachSide) * 0.5 + 0.5) * width);
}

double Plot::hzAt (float px) const
{
    const double r = root > 0.0 ? root : 1.0;
    return r * std::pow (2.0, ((double) px / width - 0.5) * 2.0 * kOctavesEachSide);
}

// The 0.6 power gives shallow cuts more room: 12 dB of 40 lands about 49% of the way down, not
// 30%.
float Plot::yDb (float db) const { return std::pow (std::clamp (db, 0.0f, kMaxCarveDb) / kMaxCarveDb, 0.6f) * height + top; }

float Plot::yValue (float v) const { return (1.0f - std::clamp (v, 0.0f, 1.0f)) * height + top; }

Plot makePlot (float W, float H, float s, double rootHz, float stripHeight)
{
    Plot p;
    p.width = W;
    p.top = 16.0f * s;
    // Rounding before the top margin is subtracted puts bottom() on a whole pixel: H 400 at scale
    // 1 gives height 317 and bottom 333.
    p.height = std::round (H - s * stripHeight) - 16.0f * s;
    p.root = rootHz > 0.0 ? rootHz : 1.0;
    return p;
}

const std::vector<float>& gridLevelsDb()
{
    static const std::vector<float> levels { 1, 2, 3, 4, 6, 8, 12, 16, 24, 40 };
    return levels;
}

std::vector<GridLine> gridLines (const Plot& plot, float s)
{
    std::vector<GridLine> lines;
    // The reserve keeps the 64-wide label box clear of the edge labels; a line too close to an
    // edge is still returned, just unlabelled.
    const float box = 64.0f * s, reserve = 28.0f * s + 64.0f * s;
    for (double hz : { 30.0, 50.0, 80.0, 120.0, 200.0, 300.0 })
    {
        if (hz < kBandLowHz || hz > kBandHighHz)
            continue;
        const float x = plot.x (hz);
        if (x < 0.0f || x > plot.width)
            continue;
        const float left = x - box / 2.0f, right = x + box / 2.0f;
        lines.push_back ({ hz, x, left >= reserve && right <= plot.width - reserve });
    }
    return lines;
}

int leftEdgeHz (double root) { return juce::roundToInt ((root > 0 ? root : 1.0) * std::pow (2.0, -kOctavesEachSide)); }
int rightEdgeHz (double root) { return juce::roundToInt ((root > 0 ? root : 1.0) * std::pow (2.0, kOctavesEachSide)); }

double CarveShape::weight (double hz) const
{
    // The floor keeps the division below finite at width 0.
    const double w = std::max (0.05, (double) width * 0.125);
    // Slope 0 gives exponent 2, a bell shape; slope 100 gives 12, a flat top with steep sides.
    const double p = (double) slope / 100.0 * 10.0 + 2.0;
    const double r = root > 0.0 ? root : 1.0;
    return std::exp (-std::pow (std::abs (std::log2 (hz / r) / kOctavesEachSide / w), p));
}

void carvePoints (const Plot& plot, const CarveShape& carve, double depthDb, std::vector<juce::Point<float>>& out)
{
    out.clear();
    out.reserve (201);
    for (int i = 0; i <= 200; ++i)
    {
        // Steps are equal in octaves, hence in x; i = 100 is exactly the root.
        const double f = plot.root * std::pow (2.0, ((double) i / 200.0 - 0.5) * 2.0 * kOctavesEachSide);
        out.push_back ({ plot.x (f), plot.yDb ((float) carve.db (f, depthDb)) });
    }
}

std::vector<juce::Point<float>> carvePoints (const Plot& plot, const CarveShape& carve, double depthDb)
{
    std::vector<juce::Point<float>> points;
    carvePoints (plot, carve, depthDb, points);
    return points;
}

float valueAt (const Plot& plot, const float* values, float px)
{
    const float x0 = plot.x (kDisplayLowHz), x1 = plot.x (kDisplayHighHz);
    const float pos = std::clamp ((px - x0) / (x1 - x0) * (float) (kDisplayPoints - 1), 0.0f, (float) (kDisplayPoints - 1));
    // Stopping one short of the last index keeps i + 1 in the array; at the right end t becomes 1.
    const int i = std::min ((int) pos, kDisplayPoints - 2);
    const float t = pos - (float) i;
    return values[i] + (values[i + 1] - values[i]) * t;
}

void samplePoints (const Plot& plot, float s, const float* values, std::vector<juce::Point<float>>& out)
{
    out.clear();
    const float step = std::max (2.0f, 6.0f * s);
    // Up to two steps beyond each plot edge are sampled, so the smoothing has real neighbours
    // there.
    const float left = std::max (-2.0f * step, plot.x (kDisplayLowHz));
    const float right = std::min (plot.width + 2.0f * step, plot.x (kDisplayHighHz));
    const int n = std::max (2, (int) std::floor ((right - left) / step) + 1);
    for (int i = 0; i < n; ++i)
    {
        const float x = left + (right - left) * (float) i / (float) (n - 1);
        out.push_back ({ x, plot.yValue (valueAt (plot, values, x)) });
    }
}

void appendSmoothCurve (juce::Path& path, const std::vector<juce::Point<float>>& p, float yMin, float yMax, bool continuePath)
{
    appendSmoothCurve (path, p, yMin, yMax, continuePath, 0, (int) p.size() - 1);
}

void appendSmoothCurve (juce::Path& path, const std::vector<juce::Point<float>>& p, float yMin, float yMax, bool continuePath, int first,
                        int last)
{
    const int n = (int) p.size();
    first = std::clamp (first, 0, n);
    last = std::min (last, n - 1);
    if (first > last)
        return;
    // A path holding only a start point counts as empty to juce::Path, yet the curve must join it
    // (an area begins at the bottom edge before it rises to the curve).
    if (continuePath && juce::Path::Iterator (path).next())
        path.lineTo (p[(size_t) first]);
    else
        path.startNewSubPath (p[(size_t) first]);

    // Repeats the end points where a neighbour is missing.
    const auto at = [&] (int i) { return p[(size_t) std::clamp (i, 0, n - 1)]; };
    for (int i = first; i < last; ++i)
    {
        auto c1 = at (i) + (at (i + 1) - at (i - 1)) / 6.0f;
        auto c2 = at (i + 1) - (at (i + 2) - at (i)) / 6.0f;
        // With points inside yMin to yMax, clamped control points keep the whole segment inside
        // too.
        c1.y = std::clamp (c1.y, yMin, yMax);
        c2.y = std::clamp (c2.y, yMin, yMax);
        path.cubicTo (c1, c2, at (i + 1));
    }
}

std::pair<int, int> pointsCovering (const std::vector<juce::Point<float>>& p, float x0, float x1)
{
    const auto byX = [] (const juce::Point<float>& q, float x) { return q.x < x; };
    const int n = (int) p.size();
    const int below = (int) (std::lower_bound (p.begin(), p.end(), x0, byX) - p.begin()) - 1;
    const int above =
        (int) (std::upper_bound (p.begin(), p.end(), x1, [] (float x, const juce::Point<float>& q) { return x < q.x; }) - p.begin());
    // Points at x 0, 10, 20, 30, 40 with a range of 12 to 25 give {1, 3}. An empty list gives {0,
    // -1}, for which appendSmoothCurve draws nothing.
    return { std::max (0, below), std::min (n - 1, above) };
}
} // namespace Thudlantern::Curve
