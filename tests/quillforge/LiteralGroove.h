/*
 * Models the groove as a height field and turns it into two images of black with varying alpha,
 * one for the drop layer and one for the inner layer. For each pixel, render samples the height at
 * its centre, takes the slope from four neighbours, marches towards the light for the cast shadow
 * and mixes the results into the two alphas. maxChannelDifference reduces a pair of such images to
 * one number.
 */
#pragma once

// The pointer groove rendered the plain way: every pixel of the area, the full light march for
// each. The look-and-feel's renderer must match it; the benchmark measures against it.

#include "Quillforge/Kit/Knob/KnobLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace LiteralGroove
{
inline float smooth (float v) { return (3.0f - 2.0f * v) * v * v; }

inline Quillforge::KnobLookAndFeel::GrooveEntry render (float fx, float fy, float R, float angle, float u, float k,
                                                        juce::Point<float> light)
{
    const float sx = std::sin (angle), sy = -std::cos (angle);
    const float a = 0.68f * R, b = 0.96f * R, D = 0.85f * u, W = 2.7f * u;
    const float t40 = std::tan (0.6981f), c40 = std::cos (0.6981f), s40 = std::sin (0.6981f);
    // Height of the surface at a point: 0 outside the groove, down to -D on its centre line. q
    // runs from 1 at the inner end a to 0 at the outer end b, so the half width tapers from W to
    // 0.4 W, and below q = 0.3 the depth fades out.
    auto h = [&] (float x, float y)
    {
        const float along = sx * (x - fx) + sy * (y - fy);
        const float across = std::cos (angle) * (x - fx) + std::sin (angle) * (y - fy);
        const float c = std::clamp (along, a, b);
        const float dist = std::sqrt (across * across + (along - c) * (along - c));
        const float q = 1.0f - (c - a) / std::max (b - a, 0.001f);
        const float fade = std::clamp (q / 0.3f, 0.0f, 1.0f);
        const float halfWidth = (0.4f + 0.6f * smooth (q)) * W;
        const float r = std::clamp (dist / halfWidth, 0.0f, 1.0f);
        const float e = std::sqrt (r * r + 0.0784f);
        // 0.0784 is 0.28 squared, so t goes from 1 at r = 0 to 0 at r = 1 and the groove's edge
        // meets the flat surface without a step.
        const float t = 1.0f - (e - 0.28f) / (std::sqrt (1.0784f) - 0.28f);
        return -D * smooth (t) * smooth (fade);
    };

    // Room for the half width and for the longest shadow, D / t40; u = 1 gives about 1.01 + 2.7 +
    // 2 = 5.71. The march below stops at the same distance.
    const float m = D / t40 + W + 2.0f;
    const float ax = fx + sx * a, ay = fy + sy * a, bx = fx + sx * b, by = fy + sy * b;
    const auto area = juce::Rectangle<float>::leftTopRightBottom (std::min (ax, bx) - m, std::min (ay, by) - m, std::max (ax, bx) + m,
                                                                  std::max (ay, by) + m)
                          .getSmallestIntegerContainer();
    Quillforge::KnobLookAndFeel::GrooveEntry e;
    e.area = area;
    e.scale = k;
    const int iw = std::max (1, juce::roundToInt ((float) area.getWidth() * k)),
              ih = std::max (1, juce::roundToInt ((float) area.getHeight() * k));
    e.dropImage = juce::Image (juce::Image::ARGB, iw, ih, true);
    e.innerImage = juce::Image (juce::Image::ARGB, iw, ih, true);
    for (int i = 0; i < ih; ++i)
        for (int j = 0; j < iw; ++j)
        {
            const float x = (float) area.getX() + ((float) j + 0.5f) / k, y = (float) area.getY() + ((float) i + 0.5f) / k;
            const float h0 = h (x, y);
            // Flat surface takes no shading: the images were created cleared, so skipped pixels
            // stay transparent.
            if (h0 > -0.0001f)
                continue;
            const float d = 0.5f / k;
            const float gx = (h (x + d, y) - h (x - d, y)) / (2 * d), gy = (h (x, y + d) - h (x, y - d)) / (2 * d);
            const float len = std::sqrt (gx * gx + gy * gy + 1.0f);
            // A level spot gives nl = s40 and so shade 0; only slopes turned away from the light
            // darken, as the clamp drops the brighter ones.
            const float nl = (-gx * c40 * light.x - gy * c40 * light.y + s40) / len;
            const float shade = std::clamp (1.0f - nl / s40, 0.0f, 1.0f);
            float shadow = 0.0f;
            // The ray climbs t40 per unit of distance; whatever stands above it blocks the light,
            // and the divisor turns the height of the excess into a soft edge.
            for (int step = 1; 0.2f * (float) step < m; ++step)
            {
                const float sigma = 0.2f * (float) step;
                shadow = std::max (shadow, (h (x + sigma * light.x, y + sigma * light.y) - (h0 + sigma * t40)) / (0.35f * D + 0.25f));
            }
            shadow = std::clamp (shadow, 0.0f, 1.0f);
            const float depth = D > 0 ? -h0 / D : 0.0f;
            // Only the drop layer counts depth: a level, unshadowed floor at full depth gets 0.15
            // here and 0 in the inner layer.
            const float dropAlpha = std::clamp (1.3f * shade + 0.4f * shadow + 0.15f * depth, 0.0f, 0.55f);
            const float innerAlpha = std::clamp (0.7f * shade + 0.4f * shadow, 0.0f, 0.45f);
            if (dropAlpha > 0)
                e.dropImage.setPixelAt (j, i, juce::Colours::black.withAlpha (dropAlpha));
            if (innerAlpha > 0)
                e.innerImage.setPixelAt (j, i, juce::Colours::black.withAlpha (innerAlpha));
        }
    return e;
}

// Largest difference of any channel of any pixel between two images of the same size; 256 when
// the sizes differ.
inline int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The 8-bit channels widen to int before the subtraction, so 0 - 255 is -255 and not a
            // wrapped value.
            worst = std::max ({ worst, std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
        }
    return worst;
}
} // namespace LiteralGroove
