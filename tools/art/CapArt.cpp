#include "CapArt.h"

#include "Canvas.h"
#include "Noise.h"

#include <cmath>

namespace Art
{
namespace
{
struct Sample
{
    Rgb colour;
    float alpha;
};

constexpr float pi = 3.14159265f;
constexpr float capRadius = 0.33f, shadowLimit = 0.345f;
constexpr float topEdge = 0.80f, chamferEdge = 0.865f; // as fractions of the cap radius
constexpr int knurlCount = 60;

struct Vec
{
    float x, y, z;
};
Vec normalise (Vec v)
{
    const float l = std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    return { v.x / l, v.y / l, v.z / l };
}
float dot (Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One point of the cap, in units of the square's size, centred at 0.
Sample shade (float x, float y, const Noise& noise)
{
    const float r = std::sqrt (x * x + y * y);
    const float R = capRadius;
    const Vec light = normalise ({ lightX * 0.766f, lightY * 0.766f, 0.643f });
    const Vec half = normalise ({ light.x, light.y, light.z + 1.0f });
    const float theta = std::atan2 (y, x);
    const float ox = r > 0 ? x / r : 0.0f, oy = r > 0 ? y / r : 0.0f; // outward
    const float rr = r / R;

    if (rr > 1.0f)
    {
        // Contact shadow, pushed away from the light and gone before the value arc.
        const float sx = x + lightX * 0.006f, sy = y + lightY * 0.006f;
        const float sr = std::sqrt (sx * sx + sy * sy) / R;
        const float fadeOut = 1.0f - smoothstep (0.985f * shadowLimit / capRadius, shadowLimit / capRadius, rr);
        const float a = 0.6f * (1.0f - smoothstep (0.97f, shadowLimit / capRadius, sr)) * fadeOut;
        return { { 0, 0, 0 }, a };
    }

    Vec n { 0, 0, 1 };
    float albedo = 0.075f, specular = 0.0f, shininess = 40.0f;
    if (rr < topEdge)
    {
        // Spun top: concentric machining marks reflect as a bright bow-tie towards the light.
        const float rel = theta - std::atan2 (lightY, lightX);
        const float bowTie = std::pow (std::abs (std::cos (rel)), 10.0f);
        const float rings = 0.75f + 0.25f * std::sin (rr * 260.0f + 3.0f * noise (rr * 40.0f, 0.5f));
        const float grain = 0.85f + 0.15f * noise (rr * 300.0f, theta * 2.0f);
        albedo = 0.09f + 0.10f * bowTie * rings * grain * (0.4f + 0.6f * rr);
        specular = 0.30f * bowTie * rings;
        shininess = 12.0f;
        n = normalise ({ ox * 0.04f * (rr - 0.4f), oy * 0.04f * (rr - 0.4f), 1.0f }); // very slightly domed
    }
    else if (rr < chamferEdge)
    {
        // Polished chamfer at 40 degrees.
        const float s = std::sin (0.70f), c = std::cos (0.70f);
        n = { ox * s, oy * s, c };
        albedo = 0.10f;
        specular = 1.5f;
        shininess = 18.0f;
    }
    else
    {
        // Tapered knurled skirt: straight ridges, each with two flat faces.
        const float phase = theta * (float) knurlCount / (2.0f * pi);
        const float tri = (phase - std::floor (phase)) * 2.0f - 1.0f; // -1..1 across one ridge
        const float tangential = (tri < 0 ? -1.0f : 1.0f) * 0.55f;
        const float s = std::sin (1.05f), c = std::cos (1.05f);
        const float tx = -oy, ty = ox;
        n = normalise ({ ox * s + tx * tangential, oy * s + ty * tangential, c });
        const float valley = 1.0f - std::pow (std::abs (tri), 8.0f) * 0.7f; // dark bottoms between ridges
        albedo = 0.14f * valley;
        specular = 0.9f * valley;
        shininess = 14.0f;
    }

    const float diffuse = std::max (0.0f, dot (n, light));
    const float glint = specular * std::pow (std::max (0.0f, dot (n, half)), shininess);
    const float ambient = 0.035f + 0.02f * n.z;
    float v = ambient + albedo * diffuse * 1.6f + glint;
    // The chamfer edges: a hairline where the facets meet.
    const float edgeLine = std::exp (-std::pow ((rr - topEdge) / 0.006f, 2.0f)) + std::exp (-std::pow ((rr - chamferEdge) / 0.006f, 2.0f));
    v *= 1.0f - 0.35f * edgeLine;
    // A touch of warmth from the walnut around it.
    return { { v * 1.02f, v * 1.0f, v * 0.97f }, 1.0f };
}
} // namespace

juce::Image renderCap (int size)
{
    Canvas c (size, size, 1.0f);
    Mask alpha (size, size);
    const Noise noise (0xca9u);
    const int ss = size <= 200 ? 6 : 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
        {
            Rgb sum;
            float a = 0.0f;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx)
                {
                    const float x = ((float) px + ((float) sx + 0.5f) / (float) ss) / (float) size - 0.5f;
                    const float y = ((float) py + ((float) sy + 0.5f) / (float) ss) / (float) size - 0.5f;
                    const auto s = shade (x, y, noise);
                    sum.r += s.colour.r * s.alpha;
                    sum.g += s.colour.g * s.alpha;
                    sum.b += s.colour.b * s.alpha;
                    a += s.alpha;
                }
            const float n = (float) (ss * ss);
            alpha.at (px, py) = a / n;
            c.px (px, py) = a > 0 ? Rgb { sum.r / a, sum.g / a, sum.b / a } : Rgb {};
        }
    return c.toImage (true, &alpha);
}
} // namespace Art
