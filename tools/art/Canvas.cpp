/*
 * Does the pixel arithmetic for the artwork. Paths in design units become masks of device pixels,
 * the masks are combined, moved or blurred, and the canvas then uses them to weight changes to its
 * floating-point colours. The scale k is applied when paths are rasterised, to blur radii and to
 * relief slopes, whereas Mask::shifted takes pixels. Masks are paired with each other and with the
 * canvas by plain index and no size is checked, so they must all have the same dimensions. Colours
 * become 8-bit only in toImage.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace Art
{
float Mask::clampedAt (int x, int y) const { return at (std::clamp (x, 0, width - 1), std::clamp (y, 0, height - 1)); }

Mask& Mask::operator*= (float f)
{
    for (auto& x : v)
        x *= f;
    return *this;
}

Mask Mask::operator- (const Mask& other) const
{
    Mask r (width, height);
    for (size_t i = 0; i < v.size(); ++i)
        r.v[i] = std::max (0.0f, v[i] - other.v[i]);
    return r;
}

Mask Mask::times (const Mask& other) const
{
    Mask r (width, height);
    for (size_t i = 0; i < v.size(); ++i)
        r.v[i] = v[i] * other.v[i];
    return r;
}

Mask Mask::inverted() const
{
    Mask r (width, height);
    for (size_t i = 0; i < v.size(); ++i)
        r.v[i] = 1.0f - v[i];
    return r;
}

// Positive offsets move the content right and down, because each target pixel looks back by the
// offset. With dxPx = 0.25, pixel 5 reads position 4.75: a quarter of pixel 4 and three quarters
// of pixel 5. Anything from outside the mask counts as 0.
Mask Mask::shifted (float dxPx, float dyPx) const
{
    // Bilinear, so sub-pixel offsets stay smooth.
    Mask r (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float sx = (float) x - dxPx, sy = (float) y - dyPx;
            const int x0 = (int) std::floor (sx), y0 = (int) std::floor (sy);
            const float fx = sx - (float) x0, fy = sy - (float) y0;
            auto sample = [this] (int xx, int yy) { return (xx < 0 || yy < 0 || xx >= width || yy >= height) ? 0.0f : at (xx, yy); };
            r.at (x, y) = (sample (x0, y0) * (1 - fx) + sample (x0 + 1, y0) * fx) * (1 - fy) +
                          (sample (x0, y0 + 1) * (1 - fx) + sample (x0 + 1, y0 + 1) * fx) * fy;
        }
    return r;
}

Canvas::Canvas (int widthPx, int heightPx, float pixelsPerUnit)
    : w (widthPx), h (heightPx), k (pixelsPerUnit), pixels ((size_t) (widthPx * heightPx))
{
}

Mask Canvas::mask (const juce::Path& designPath) const
{
    juce::Image img (juce::Image::SingleChannel, w, h, true);
    {
        // The inner block ends the Graphics object before the pixels are read, so that all drawing
        // has reached the image.
        juce::Graphics g (img);
        g.setColour (juce::Colours::white);
        g.fillPath (designPath, juce::AffineTransform::scale (k));
    }
    Mask m (w, h);
    const juce::Image::BitmapData data (img, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at (x, y) = (float) *data.getPixelPointer (x, y) / 255.0f;
    return m;
}

Mask Canvas::stroke (const juce::Path& designPath, float widthUnits) const
{
    juce::Path outline;
    juce::PathStrokeType (widthUnits, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, designPath);
    return mask (outline);
}

Mask Canvas::blurred (const Mask& m, float radiusUnits) const
{
    // Each of the three passes reaches r pixels to either side. A radius of 3.4 units at 2 pixels
    // per unit gives 6.8 / 1.7 = 4, a window of 9 pixels. The minimum of 1 means that even a
    // radius of 0 blurs a little.
    const int r = std::max (1, (int) std::lround (radiusUnits * k / 1.7f));
    Mask a = m, b (m.width, m.height);
    auto pass = [r] (const Mask& src, Mask& dst, bool horizontal)
    {
        const int n = horizontal ? src.width : src.height, lines = horizontal ? src.height : src.width;
        for (int line = 0; line < lines; ++line)
        {
            auto get = [&] (int i)
            {
                // Past the border the edge pixel is repeated, so a shape that runs off the picture
                // does not fade towards its edge.
                i = std::clamp (i, 0, n - 1);
                return horizontal ? src.at (i, line) : src.at (line, i);
            };
            float sum = 0.0f;
            for (int i = -r; i <= r; ++i)
                sum += get (i);
            for (int i = 0; i < n; ++i)
            {
                (horizontal ? dst.at (i, line) : dst.at (line, i)) = sum / (float) (2 * r + 1);
                // The window slides by one: the pixel entering on the right is added and the one
                // leaving on the left is taken off, so the cost per pixel does not grow with the
                // radius.
                sum += get (i + r + 1) - get (i - r);
            }
        }
    };
    for (int i = 0; i < 3; ++i)
    {
        pass (a, b, true);
        // Each vertical pass writes back into a, so the finished blur is there after every round.
        pass (b, a, false);
    }
    return a;
}

void Canvas::fill (const Mask& m, Rgb c, float alpha)
{
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const float t = std::clamp (m.v[i] * alpha, 0.0f, 1.0f);
        auto& p = pixels[i];
        p.r += (c.r - p.r) * t;
        p.g += (c.g - p.g) * t;
        p.b += (c.b - p.b) * t;
    }
}

void Canvas::darken (const Mask& m, float amount)
{
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const float f = 1.0f - std::clamp (m.v[i] * amount, 0.0f, 1.0f);
        pixels[i].r *= f;
        pixels[i].g *= f;
        pixels[i].b *= f;
    }
}

void Canvas::lighten (const Mask& m, Rgb c, float amount)
{
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const float t = std::clamp (m.v[i] * amount, 0.0f, 1.0f);
        auto& p = pixels[i];
        // With p = 0.5, c = 1 and t = 0.5 this gives 1 - 0.5 * 0.5 = 0.75. Inputs within 0..1
        // cannot push the result above 1.
        p.r = 1.0f - (1.0f - p.r) * (1.0f - c.r * t);
        p.g = 1.0f - (1.0f - p.g) * (1.0f - c.g * t);
        p.b = 1.0f - (1.0f - p.b) * (1.0f - c.b * t);
    }
}

void Canvas::shadeRelief (const Mask& hf, const Mask& where, float strength, float highlight, float shadow)
{
    // Lambert against a light 40 degrees above the panel, relative to flat ground.
    const float elev = 0.6981f, lz = std::sin (elev), lp = std::cos (elev);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float cover = where.at (x, y);
            if (cover <= 0.0f)
                continue;
            // Half the difference of the two neighbours is the slope per pixel, and k turns it
            // into a slope per design unit. A rise of 0.1 per pixel at scale 1 and of 0.05 at
            // scale 2 therefore light the same.
            const float gx = (hf.clampedAt (x + 1, y) - hf.clampedAt (x - 1, y)) * 0.5f * k * strength;
            const float gy = (hf.clampedAt (x, y + 1) - hf.clampedAt (x, y - 1)) * 0.5f * k * strength;
            const float len = std::sqrt (gx * gx + gy * gy + 1.0f);
            // Flat ground gives lz / 1 - lz = 0 and keeps its colour. Slopes facing the light come
            // out positive and are brightened, those turned away negative and darkened.
            const float d = (-gx * lp * lightX - gy * lp * lightY + lz) / len - lz;
            auto& p = pixels[(size_t) (y * w + x)];
            if (d > 0)
            {
                const float t = std::clamp (d * highlight * cover, 0.0f, 1.0f);
                p.r += (1.0f - p.r) * t;
                p.g += (0.97f - p.g) * t;
                p.b += (0.92f - p.b) * t;
            }
            else
            {
                const float f = 1.0f - std::clamp (-d * shadow * cover, 0.0f, 1.0f);
                p.r *= f;
                p.g *= f;
                p.b *= f;
            }
        }
}

juce::Image Canvas::toImage (bool withAlpha, const Mask* alpha) const
{
    // The image is not cleared because the loop sets each pixel. Without withAlpha the format has
    // no alpha channel, so a mask passed in has no effect.
    juce::Image img (withAlpha ? juce::Image::ARGB : juce::Image::RGB, w, h, false);
    juce::Image::BitmapData data (img, juce::Image::BitmapData::writeOnly);
    auto to8 = [] (float v) { return (juce::uint8) std::clamp ((int) std::lround (v * 255.0f), 0, 255); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto& p = px (x, y);
            const float a = alpha != nullptr ? std::clamp (alpha->at (x, y), 0.0f, 1.0f) : 1.0f;
            data.setPixelColour (x, y, juce::Colour (to8 (p.r), to8 (p.g), to8 (p.b), to8 (a)));
        }
    return img;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream out;
    // The picture is encoded in memory first, so a failed encoding leaves an existing file as it
    // was.
    return juce::PNGImageFormat().writeImageToStream (image, out) && file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace Art
