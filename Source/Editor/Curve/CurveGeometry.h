#pragma once

// Where the curve display draws things, as numbers: the frequency and level axes around the root,
// the grid and its labels, the carve shape and the sampled, smoothed curves. Painting only draws
// what these compute.

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace Thudlantern::Curve
{
inline constexpr float kDesignStripHeight = 67.0f;
inline constexpr double kOctavesEachSide = 1.25;
inline constexpr double kBandLowHz = 30.86770632850775;  // B0
inline constexpr double kBandHighHz = 261.6255653005986; // C4
inline constexpr float kMaxCarveDb = 40.0f;

// The plot of a display of width W and height H at scale s, centred on a root frequency.
struct Plot
{
    float width = 0, top = 0, height = 0;
    double root = 1.0;

    float bottom() const { return top + height; }
    float x (double hz) const;    // frequency to x; the root sits in the middle
    double hzAt (float px) const; // x to frequency
    float yDb (float db) const;   // carve depth in dB (0 at the top, 40 at the bottom)
    float yValue (float v) const; // spectrum value 0 … 1 (1 at the top)
    float bandLeft() const { return x (kBandLowHz); }
    float bandRight() const { return x (kBandHighHz); }
};

Plot makePlot (float W, float H, float s, double rootHz, float stripHeight = kDesignStripHeight);

// Horizontal grid levels in dB.
const std::vector<float>& gridLevelsDb();

struct GridLine
{
    double hz;
    float x;
    bool labelled; // the label box stays clear of both edge labels
};
// Vertical grid lines (and label candidates) for a plot at scale s.
std::vector<GridLine> gridLines (const Plot& plot, float s);

// The texts at the left and right edges: the plot's ends in whole Hz.
int leftEdgeHz (double root);
int rightEdgeHz (double root);

// The carve as the parameters set it: depth in dB at a frequency, with the width and slope raw
// parameter values.
struct CarveShape
{
    double root = 55.0;
    float width = 2.0f, slope = 50.0f, depth = 12.0f;

    // 0 … 1: how much of the depth applies at a frequency.
    double weight (double hz) const;
    double db (double hz, double depthDb) const { return depthDb * weight (hz); }
};

// 201 points of the carve at a depth, in plot coordinates.
std::vector<juce::Point<float>> carvePoints (const Plot& plot, const CarveShape& carve, double depthDb);
void carvePoints (const Plot& plot, const CarveShape& carve, double depthDb, std::vector<juce::Point<float>>& out);

// Points sampled from a display array (2048 values on the display axis) every max(2, 6 s) pixels.
void samplePoints (const Plot& plot, float s, const float* values, std::vector<juce::Point<float>>& out);
// Linear interpolation of a display array at x.
float valueAt (const Plot& plot, const float* values, float px);

// A smooth curve through the points (cubic segments, control points kept between yMin and yMax),
// appended to the path: the first point starts a new sub-path unless `continuePath`, in which case a
// line joins it to where the path is (when the path has any point at all).
void appendSmoothCurve (juce::Path& path, const std::vector<juce::Point<float>>& points, float yMin, float yMax, bool continuePath);
// The part of that curve from point `first` to point `last` (inclusive), shaped exactly as in the
// whole curve: the segments at the ends still take their neighbours' positions into account.
void appendSmoothCurve (juce::Path& path, const std::vector<juce::Point<float>>& points, float yMin, float yMax, bool continuePath,
                        int first, int last);

// Indices of the points that a curve needs to cover x0 … x1: one segment beyond each end, so
// that a piece cut from the curve reaches past a clip at x0 and x1. Points are sorted by x.
std::pair<int, int> pointsCovering (const std::vector<juce::Point<float>>& points, float x0, float x1);
} // namespace Thudlantern::Curve
