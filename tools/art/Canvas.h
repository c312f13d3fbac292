#pragma once

// A floating-point RGB picture in device pixels with masks drawn from design-unit paths, the few
// compositing steps the artwork needs (soft shadows, bevels, glows) and PNG output.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Art
{
struct Rgb
{
    float r = 0, g = 0, b = 0;
};
inline Rgb rgb (juce::uint32 argb)
{
    return { (float) ((argb >> 16) & 255u) / 255.0f, (float) ((argb >> 8) & 255u) / 255.0f, (float) (argb & 255u) / 255.0f };
}

// Coverage or height, one float per device pixel.
struct Mask
{
    int width = 0, height = 0;
    std::vector<float> v;

    Mask() = default;
    Mask (int w, int h) : width (w), height (h), v ((size_t) (w * h), 0.0f) {}
    float& at (int x, int y) { return v[(size_t) (y * width + x)]; }
    float at (int x, int y) const { return v[(size_t) (y * width + x)]; }
    float clampedAt (int x, int y) const;
    Mask& operator*= (float f);
    Mask operator- (const Mask& other) const; // clamped at 0
    Mask times (const Mask& other) const;
    Mask shifted (float dxPx, float dyPx) const;
    Mask inverted() const;
};

class Canvas
{
public:
    Canvas (int widthPx, int heightPx, float pixelsPerUnit);

    int width() const { return w; }
    int height() const { return h; }
    float scale() const { return k; }

    Rgb& px (int x, int y) { return pixels[(size_t) (y * w + x)]; }
    const Rgb& px (int x, int y) const { return pixels[(size_t) (y * w + x)]; }

    // Antialiased coverage of a path given in design units.
    Mask mask (const juce::Path& designPath) const;
    Mask stroke (const juce::Path& designPath, float widthUnits) const;
    // Gaussian-like blur (three box passes), radius in design units.
    Mask blurred (const Mask& m, float radiusUnits) const;

    void fill (const Mask& m, Rgb colour, float alpha = 1.0f);
    void darken (const Mask& m, float amount);              // multiplies towards black
    void lighten (const Mask& m, Rgb colour, float amount); // screen blend
    // Lights a height field (0..1 per pixel, blurred for a rounded profile) with the panel's light;
    // only where `where` covers. `strength` scales the slope in height units per design unit.
    void shadeRelief (const Mask& heightField, const Mask& where, float strength, float highlight, float shadow);

    juce::Image toImage (bool withAlpha = false, const Mask* alpha = nullptr) const;

private:
    int w, h;
    float k;
    std::vector<Rgb> pixels;
};

// The direction towards the editor's light in the screen plane (y down): from the upper right.
inline constexpr float lightX = 0.5871069f, lightY = -0.8095095f;

bool writePng (const juce::Image& image, const juce::File& file);
} // namespace Art
