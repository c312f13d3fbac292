#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Thudlantern::Shape
{
// The attack/release triangle in a box at scale s: a and r are the normalised attack and release.
struct Triangle
{
    juce::Point<float> attackFoot, apex, releaseFoot;
};

inline Triangle triangle (juce::Rectangle<float> box, float s, float a, float r)
{
    const float l = box.getX() + 14.0f * s, rr = box.getRight() - 14.0f * s;
    const float t = box.getY() + 14.0f * s, b = box.getBottom() - 14.0f * s;
    const float m = (l + rr) / 2.0f;
    return { { m - ((m - l - 2.0f * s) * a + 2.0f * s), b }, { m, t }, { m + ((rr - m - 10.0f * s) * r + 10.0f * s), b } };
}
} // namespace Thudlantern::Shape
