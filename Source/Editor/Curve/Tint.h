#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace Thudlantern::Curve
{
// Fades a colour toward the panel beige at the colour's own luminance, so a dimmed display keeps
// its light and dark parts and only loses its hue.
inline juce::Colour tint (juce::Colour c, float amount)
{
    if (amount <= 0.0f)
        return c;
    const auto luminance = [] (juce::Colour x) { return 0.2126f * x.getRed() + 0.7152f * x.getGreen() + 0.0722f * x.getBlue(); };
    const juce::Colour beige (0xffaa9b87);
    const float k = luminance (beige) > 0 ? luminance (c) / luminance (beige) : 0.0f;
    const auto channel = [k] (juce::uint8 v) { return (juce::uint8) std::clamp ((int) std::lround (v * k), 0, 255); };
    const auto target = juce::Colour (channel (beige.getRed()), channel (beige.getGreen()), channel (beige.getBlue()), c.getAlpha());
    return c.interpolatedWith (target, std::min (amount, 1.0f));
}
} // namespace Thudlantern::Curve
