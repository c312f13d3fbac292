#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Thudlantern
{
// The window's frame for when its panel picture cannot be drawn: a dark gradient, the two walnut
// cheeks and a light lip under each display. Message thread only.
class FallbackFrame
{
public:
    FallbackFrame (juce::Image leftCheek, juce::Image rightCheek);

    // Paints a window of `size` at `scale`, with the displays at the given bounds.
    void paint (juce::Graphics&, juce::Rectangle<int> size, float scale, juce::Rectangle<int> curveDisplay,
                juce::Rectangle<int> shapeDisplay);

    // The gradient's colour at t (0 at the top, 1 at the bottom).
    static juce::Colour shade (float t) noexcept;

private:
    static void paintRim (juce::Graphics&, juce::Rectangle<int> area, float scale);

    juce::Image leftCheek, rightCheek;
    juce::Image background; // one pixel wide, a row per device pixel; made again when the height changes
};
} // namespace Thudlantern
