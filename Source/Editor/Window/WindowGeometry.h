#pragma once

// The window's own arithmetic, apart from any component: where a design rectangle lands at a
// scale, and where the curve display sits on the panel's glass at a given pixel density.

#include "Editor/Layout/DesignLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace Thudlantern::Window
{
inline constexpr float minScale = 0.45f, maxScale = 3.0f;
// Resize limits: 0.45 and 3 times the design size, rounded.
inline constexpr int minWidth = 392, minHeight = 526, maxWidth = 2613, maxHeight = 3507;
inline constexpr double aspectRatio = 871.0 / 1169.0;

// The scale of a window `width` pixels wide. Derived from the width alone: the height follows it
// through the fixed aspect ratio, and a scale picked elsewhere (0.8) only ever reaches the window
// as a rounded width (697 px is 0.80023, not 0.8).
inline float scaleForWidth (int width) noexcept { return (float) width / Layout::designWidth; }

// Design rectangle to pixels: each number rounded on its own, as the layout table expects.
juce::Rectangle<int> place (const Layout::Box& box, float scale) noexcept;

// The curve display placed exactly on the glass window of the panel, snapped to physical pixels:
// with a pixel density k above 1 the largest whole-pixel rectangle inside the snapped edges, so no
// display pixel ever spills over the bezel.
juce::Rectangle<int> curveDisplayBounds (float scale, float pixelDensity) noexcept;

// The bounds a drag of the bottom-right corner may give the window, all in one coordinate space:
// `proposed` (already within the resize limits and the aspect ratio) unless its bottom-right corner
// would leave `userArea`, the usable area of the display the window is on; then the largest size
// of the aspect ratio that stays inside, but never under the minimum size, and never smaller than
// the window is now when that is already too big (such a window may shrink, but does not jump).
// The top-left corner stays. An empty area limits nothing.
juce::Rectangle<int> limitCornerDrag (juce::Rectangle<int> proposed, juce::Rectangle<int> current, juce::Rectangle<int> userArea) noexcept;
} // namespace Thudlantern::Window
