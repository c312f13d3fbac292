/*
 * Adds a display limit to the framework's size and ratio checks, for corner drags only. The press
 * measures the usable area once, each bounds check during the drag uses that stored area, and the
 * release clears it, so later resizes meet just the ordinary limits.
 */
#include "Editor/Window/WindowConstrainer.h"

#include "Editor/Window/WindowGeometry.h"

namespace Thudlantern
{
WindowConstrainer::WindowConstrainer (juce::Component& w, UserAreaFor areaFor) : window (w), userAreaFor (std::move (areaFor)) {}

void WindowConstrainer::resizeStart()
{
    // Cleared before the early returns, so a press that finds no display cannot reuse an older
    // drag's area.
    dragArea.reset();
    if (userAreaFor == nullptr || ! window.isShowing())
        return;
    const auto onScreen = userAreaFor (window.getScreenBounds());
    if (onScreen.isEmpty())
        return;
    // Into the space the window's bounds are given in: its parent's, before its own transform
    // (a host's scale).
    auto area = onScreen.toFloat();
    if (auto* parent = window.getParentComponent())
        area = parent->getLocalArea (nullptr, area);
    // The transform applies on top of the bounds, so it is undone here: under a scale of 2, an
    // area 1920 wide becomes 960.
    if (! window.getTransform().isIdentity())
        area = area.transformedBy (window.getTransform().inverted());
    // Whole pixels inside the area, never out of it.
    dragArea = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX() - 0.001f), (int) std::ceil (area.getY() - 0.001f),
                                                         (int) std::floor (area.getRight() + 0.001f),
                                                         (int) std::floor (area.getBottom() + 0.001f));
}

void WindowConstrainer::resizeEnd() { dragArea.reset(); }

void WindowConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                     bool isStretchingBottom, bool isStretchingRight)
{
    // Runs first because limitCornerDrag expects a proposal already within the limits and the
    // ratio.
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft, isStretchingBottom,
                                                   isStretchingRight);
    if (dragArea && isStretchingBottom && isStretchingRight && ! isStretchingTop && ! isStretchingLeft)
        bounds = Window::limitCornerDrag (bounds, previousBounds, *dragArea);
}
} // namespace Thudlantern
