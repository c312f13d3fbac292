/*
 * Maps design coordinates to window pixels and limits corner drags, as pure functions that keep no
 * state. Results depend only on the arguments and the layout constants.
 */
#include "Editor/Window/WindowGeometry.h"

#include <algorithm>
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
    // Rounds to a physical pixel but returns logical units: 10.3 at scale 1 and density 1.5 is
    // 15.45, snapped to 15, which gives 10.
    const auto snap = [s, k] (double v) { return juce::roundToInt (v * s * k) / k; };

    const double top = Layout::curveGlassTop;
    const double bottom = top + std::max (0.0, std::max (0.0, (double) Layout::curveBezel.bottom() - top) - 7.398456);
    const double x0 = snap (Layout::curveGlassLeft), y0 = snap (top);
    const double x1 = snap (Layout::curveGlassRight), y1 = snap (bottom);

    if (k > 1.0)
    {
        // The near edges round up and the far edges down; the 0.001 keeps division noise from
        // costing a whole pixel.
        const int x = (int) std::ceil (x0 - 0.001), y = (int) std::ceil (y0 - 0.001);
        return { x, y, std::max (0, (int) std::floor (x1 + 0.001) - x), std::max (0, (int) std::floor (y1 + 0.001) - y) };
    }
    return { juce::roundToInt (x0), juce::roundToInt (y0), juce::roundToInt (x1 - x0), juce::roundToInt (y1 - y0) };
}

juce::Rectangle<int> limitCornerDrag (juce::Rectangle<int> proposed, juce::Rectangle<int> current, juce::Rectangle<int> userArea) noexcept
{
    const int roomW = userArea.getRight() - proposed.getX(), roomH = userArea.getBottom() - proposed.getY();
    if (userArea.isEmpty() || (proposed.getWidth() <= roomW && proposed.getHeight() <= roomH))
        return proposed;

    // The widest window whose height, rounded as the aspect ratio gives it, still fits.
    const auto heightFor = [] (int w) { return juce::roundToInt (w / aspectRatio); };
    // The extra 0.5 counts heights that round down into the room: for 601 rows it allows width
    // 448, whose height 601.28 rounds to 601, where plain 601 would give 447.
    int fit = std::max (0, std::min (roomW, (int) std::floor ((roomH + 0.5) * aspectRatio)));
    while (fit > 0 && heightFor (fit) > roomH)
        --fit;

    // With a fit of 700 and a current width of 900, a proposed 950 is held at 900 while a proposed
    // 850 passes.
    const int width = std::min (proposed.getWidth(), std::max ({ fit, std::min (current.getWidth(), proposed.getWidth()), minWidth }));
    if (width == proposed.getWidth())
        return proposed;
    // Reuses the present height, since one computed from the width could differ by a pixel and
    // make a blocked drag twitch.
    if (width == current.getWidth())
        return proposed.withSize (current.getWidth(), current.getHeight());
    return proposed.withSize (width, std::max (heightFor (width), minHeight));
}
} // namespace Thudlantern::Window
