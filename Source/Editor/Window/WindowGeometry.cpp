/*
 * Scales design rectangles to whole pixels. The curve display takes its own route: its glass edges
 * are snapped to physical pixels before a rectangle is formed from them.
 */
#include "Editor/Window/WindowGeometry.h"

#include <cmath>

namespace Thudlantern::Window
{
juce::Rectangle<int> place (const Layout::Box& box, float s) noexcept
{
    return { juce::roundToInt (box.x * s), juce::roundToInt (box.y * s), juce::roundToInt (box.w * s), juce::roundToInt (box.h * s) };
}

juce::Rectangle<int> curveDisplayBounds (float s, float pixelDensity) noexcept
{
    const double k = std::max (1.0, (double) pixelDensity);
    const auto snap = [s, k] (double v) { return juce::roundToInt (v * s * k) / k; };

    const double top = Layout::curveGlassTop;
    const double bottom = top + std::max (0.0, std::max (0.0, (double) Layout::curveBezel.bottom() - top) - 7.398456);
    const double x0 = snap (Layout::curveGlassLeft), y0 = snap (top);
    const double x1 = snap (Layout::curveGlassRight), y1 = snap (bottom);

    if (k > 1.0)
    {
        // Rounding inwards stays within the snapped edges: at k = 1.5, physical pixel 100 is 66.67
        // logical, so a left edge there becomes 67 and a right edge 66. The 0.001 absorbs division
        // error.
        const int x = (int) std::ceil (x0 - 0.001), y = (int) std::ceil (y0 - 0.001);
        return { x, y, std::max (0, (int) std::floor (x1 + 0.001) - x), std::max (0, (int) std::floor (y1 + 0.001) - y) };
    }
    return { juce::roundToInt (x0), juce::roundToInt (y0), juce::roundToInt (x1 - x0), juce::roundToInt (y1 - y0) };
}

} // namespace Thudlantern::Window
