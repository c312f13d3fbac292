/*
 * Rasterises paths into 3-byte RGB images by handing an edge table's rows, pixels and runs to a
 * filler object. A fill clips to the image, builds or takes an edge table, opens the pixels and
 * lets the table call the filler back. The solid filler repeats one colour pattern, while the
 * gradient filler gets its colours from a lookup table through LinearIndex. A gradient is handled
 * by its direction on the image: one colour per row, one per column, or a lookup for each pixel.
 * The column and lookup buffers belong to the FastFill object and are overwritten by later
 * gradient fills.
 */
#include "Quillforge/Kit/Graphics/FastFill.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quillforge
{
namespace
{
// Where a pixel's gradient colour comes from, computed exactly as the framework's linear gradient
// iterator does (12 fraction bits, the same rounding), so that every pixel takes the same entry of
// the same lookup table.
struct LinearIndex
{
    static constexpr int kScaleBits = 12;

    LinearIndex (const juce::ColourGradient& gradient, const juce::AffineTransform& transform, int lastEntry) : last (lastEntry)
    {
        auto p1 = gradient.point1;
        auto p2 = gradient.point2;
        if (! transform.isIdentity())
        {
            // A point 100 units to the side of p2, at right angles to the gradient. The line from
            // p2 to it has a single colour, and still does after the transform. A skew can leave
            // that line no longer square to p1-p2, so p2 is moved to the point on it nearest p1,
            // which restores the right angle.
            auto p3 = juce::Line<float> (p2, p1).getPointAlongLine (0.0f, 100.0f);
            p1.applyTransform (transform);
            p2.applyTransform (transform);
            p3.applyTransform (transform);
            p2 = juce::Line<float> (p2, p3).findNearestPointTo (p1);
        }

        vertical = std::abs (p1.x - p2.x) < 0.001f;
        horizontal = std::abs (p1.y - p2.y) < 0.001f;
        // The last index in fixed point, widened to 64 bits before the shift. With 256 entries it
        // is 255 × 4096 = 1044480.
        const auto span = (double) ((std::int64_t) last << kScaleBits);
        if (vertical)
        {
            // For p1.y = 10, p2.y = 110 and 256 entries, scale is 10445 and start is 104450. Row
            // 60 then gives (626700 - 104450) >> 12 = 127, the middle of the table.
            scale = juce::roundToInt (span / (double) (p2.y - p1.y));
            start = juce::roundToInt (p1.y * (float) scale);
        }
        else if (horizontal)
        {
            scale = juce::roundToInt (span / (double) (p2.x - p1.x));
            start = juce::roundToInt (p1.x * (float) scale);
        }
        else
        {
            // The index grows with x - (y - yTerm) * grad, which is 0 at p1 and reaches the last
            // entry at p2. From (0, 0) to (100, 100), grad is -1 and yTerm is 0, so the index
            // follows x + y and the scale is span / 200. Multiplying grad by scale afterwards puts
            // the row offset in the same fixed point as position * scale.
            grad = (p2.getY() - p1.y) / (double) (p1.x - p2.x);
            yTerm = p1.getY() - p1.x / grad;
            scale = juce::roundToInt (span / (yTerm * grad - (p2.y * grad - p2.x)));
            grad *= scale;
        }
    }

    // Positions before p1 or past p2 are clamped to the end entries, so the lookup stays inside
    // the table.
    int at (int position, int offset) const noexcept { return juce::jlimit (0, last, (position * scale - offset) >> kScaleBits); }
    int diagonalOffset (int y) const noexcept { return juce::roundToInt ((y - yTerm) * grad); }

    const int last;
    bool vertical = false, horizontal = false;
    int scale = 0, start = 0;
    double grad = 0, yTerm = 0;
};

constexpr int kR = juce::PixelRGB::indexR, kG = juce::PixelRGB::indexG, kB = juce::PixelRGB::indexB;

// The blend of a premultiplied source over an RGB pixel, byte by byte: what PixelRGB::blend does
// with its packed arithmetic, out = min (255, s + (d × (256 − a)) >> 8), in a form that vectorises.
// Every intermediate fits 16 bits (d × (256 − a) ≤ 65280), which lets a vector lane group hold
// eight bytes instead of four.
inline std::uint8_t over (std::uint8_t d, std::uint16_t s, std::uint16_t inverseAlpha) noexcept
{
    // With d = 200, s = 50 and an alpha of 128, the inverse is 128 and the result is 50 + (25600
    // >> 8) = 150.
    const auto v = (std::uint16_t) (s + (std::uint16_t) ((std::uint16_t) (d * inverseAlpha) >> 8));
    return (std::uint8_t) (v < 255 ? v : 255);
}

// A colour's bytes for sixteen pixels in the image's order, and 256 − its alpha.
struct Pattern
{
    void set (juce::PixelARGB c) noexcept
    {
        bytes[kR] = c.getRed();
        bytes[kG] = c.getGreen();
        bytes[kB] = c.getBlue();
        // Each byte copies the one three places back, which repeats the first pixel through all
        // sixteen.
        for (int j = 3; j < 48; ++j)
            bytes[j] = bytes[j - 3];
        inverse = (std::uint16_t) (256 - c.getAlpha());
        // At alpha 255 the inverse is 1 and d × 1 >> 8 is 0 for every byte, so copying the source
        // gives the same result as blending it.
        opaque = c.getAlpha() >= 0xff;
    }

    std::uint8_t bytes[48] {};
    std::uint16_t inverse = 256;
    bool opaque = false;
};

void blendRun (std::uint8_t* p, int pixels, const Pattern& source) noexcept
{
    int bytes = pixels * 3;
    // The fixed count of 48 is a multiple of 3, so each block and the remainder start on a pixel's
    // first byte. A run of 20 pixels is 60 bytes: one block and 12 bytes left over.
    for (; bytes >= 48; bytes -= 48, p += 48)
        for (int j = 0; j < 48; ++j)
            p[j] = over (p[j], source.bytes[j], source.inverse);
    for (int j = 0; j < bytes; ++j)
        p[j] = over (p[j], source.bytes[j], source.inverse);
}

void replaceRun (std::uint8_t* p, int pixels, const Pattern& source) noexcept
{
    int bytes = pixels * 3;
    for (; bytes >= 48; bytes -= 48, p += 48)
        std::copy (source.bytes, source.bytes + 48, p);
    std::copy (source.bytes, source.bytes + bytes, p);
}

// Both arrays hold one entry per image byte, not per pixel, so the same index serves all three
// pointers.
void blendColumns (std::uint8_t* p, int pixels, const std::uint8_t* source, const std::uint16_t* inverse) noexcept
{
    const int bytes = pixels * 3;
    for (int j = 0; j < bytes; ++j)
        p[j] = over (p[j], source[j], inverse[j]);
}

// What both fillers share: the row being filled and the clip, applied to every call the edge table
// makes (a table kept from an earlier frame may reach beyond this frame's clip; one made for the
// clip never does).
class Rows
{
public:
    // Keeps a reference to the bitmap data, which must outlive the filler. The clip must lie
    // inside the image, since it is the only bound on the pointers below.
    Rows (const juce::Image::BitmapData& d, juce::Rectangle<int> c) : data (d), clip (c) {}

    bool startRow (int y) noexcept
    {
        inside = y >= clip.getY() && y < clip.getBottom();
        // Outside the clip the pointer is null. contains() and cut() then refuse everything on the
        // row, so pixel() and bytes() may be called only after one of them has agreed.
        line = inside ? data.getLinePointer (y) : nullptr;
        return inside;
    }
    bool contains (int x) const noexcept { return inside && x >= clip.getX() && x < clip.getRight(); }
    // Cuts a run to the clip; false when nothing of it is left.
    bool cut (int& x, int& width) const noexcept
    {
        if (! inside)
            return false;
        // The end is taken before x moves. With a clip from 10 to 20, a run at 5 of width 10 ends
        // at 15 and becomes x = 10, width = 5.
        const int end = std::min (x + width, clip.getRight());
        x = std::max (x, clip.getX());
        width = end - x;
        return width > 0;
    }
    juce::PixelRGB* pixel (int x) const noexcept { return reinterpret_cast<juce::PixelRGB*> (line + x * data.pixelStride); }
    std::uint8_t* bytes (int x) const noexcept { return line + x * data.pixelStride; }

private:
    const juce::Image::BitmapData& data;
    const juce::Rectangle<int> clip;
    juce::uint8* line = nullptr;
    bool inside = false;
};

// The framework's solid colour filler (SolidColour<PixelRGB, false>), call for call.
class SolidFiller : private Rows
{
public:
    SolidFiller (const juce::Image::BitmapData& d, juce::Rectangle<int> c, juce::PixelARGB colour) : Rows (d, c), source (colour)
    {
        // Built once per fill, because full-coverage runs all use the same bytes.
        full.set (colour);
    }

    void setEdgeTableYPos (int y) noexcept { startRow (y); }
    void handleEdgeTablePixel (int x, int alpha) noexcept
    {
        if (contains (x))
            pixel (x)->blend (source, (juce::uint32) alpha);
    }
    void handleEdgeTablePixelFull (int x) noexcept
    {
        if (contains (x))
            pixel (x)->blend (source);
    }
    void handleEdgeTableLine (int x, int width, int alpha) noexcept
    {
        if (! cut (x, width))
            return;
        if (alpha >= 0xff)
        {
            run (x, width, full);
            return;
        }
        auto faded = source;
        // Coverage scales the premultiplied channels together with alpha, so the faded colour can
        // go through the same blend as the full one.
        faded.multiplyAlpha (alpha);
        Pattern partial;
        partial.set (faded);
        run (x, width, partial);
    }
    void handleEdgeTableLineFull (int x, int width) noexcept
    {
        if (cut (x, width))
            run (x, width, full);
    }

private:
    void run (int x, int width, const Pattern& p) noexcept
    {
        if (p.opaque)
            replaceRun (bytes (x), width, p);
        else
            blendRun (bytes (x), width, p);
    }

    const juce::PixelARGB source;
    Pattern full;
};

// The framework's linear gradient filler (Gradient<PixelRGB, Linear>), call for call.
class GradientFiller : private Rows
{
public:
    // The column arrays are read only for a horizontal gradient, and their first entry belongs to
    // the pixel column firstColumn.
    GradientFiller (const juce::Image::BitmapData& d, juce::Rectangle<int> c, const LinearIndex& i, const juce::PixelARGB* table,
                    const std::uint8_t* columns, const std::uint16_t* inverses, int firstColumn)
        : Rows (d, c), index (i), lookup (table), columnSource (columns), columnInverse (inverses), columnOrigin (firstColumn)
    {
    }

    void setEdgeTableYPos (int y) noexcept
    {
        if (! startRow (y))
            return;
        // Whatever depends only on y is worked out here once per row. The pixel and run calls that
        // follow rely on it, so the row must be set before them.
        if (index.vertical)
        {
            rowColour = lookup[index.at (y, index.start)];
            row.set (rowColour);
        }
        else if (! index.horizontal)
            diagonalOffset = index.diagonalOffset (y);
    }

    void handleEdgeTablePixel (int x, int alpha) noexcept
    {
        if (contains (x))
            pixel (x)->blend (colourAt (x), (juce::uint32) alpha);
    }
    void handleEdgeTablePixelFull (int x) noexcept
    {
        if (contains (x))
            pixel (x)->blend (colourAt (x));
    }

    void handleEdgeTableLine (int x, int width, int alpha) noexcept
    {
        if (alpha >= 0xff)
        {
            // Passed on uncut, as the full version does its own clipping.
            handleEdgeTableLineFull (x, width);
            return;
        }
        if (! cut (x, width))
            return;
        // Partial coverage has no prepared pattern or columns, so each pixel is looked up and
        // blended with the coverage.
        for (auto* p = pixel (x); --width >= 0; ++x, ++p)
            p->blend (colourAt (x), (juce::uint32) alpha);
    }

    void handleEdgeTableLineFull (int x, int width) noexcept
    {
        if (! cut (x, width))
            return;
        if (index.vertical)
            blendRun (bytes (x), width, row);
        else if (index.horizontal)
        {
            // Three array entries per column, counted from the table's left edge: with an origin
            // of 40, x = 43 starts at entry 9.
            const auto offset = (size_t) (x - columnOrigin) * 3;
            blendColumns (bytes (x), width, columnSource + offset, columnInverse + offset);
        }
        else
            for (auto* p = pixel (x); --width >= 0; ++x, ++p)
                p->blend (colourAt (x));
    }

private:
    juce::PixelARGB colourAt (int x) const noexcept
    {
        if (index.vertical)
            return rowColour;
        return lookup[index.at (x, index.horizontal ? index.start : diagonalOffset)];
    }

    const LinearIndex& index;
    const juce::PixelARGB* lookup;
    const std::uint8_t* columnSource;
    const std::uint16_t* columnInverse;
    const int columnOrigin;

    juce::PixelARGB rowColour { 0, 0, 0, 0 };
    Pattern row;
    int diagonalOffset = 0;
};

// The edge table Graphics::fillPath makes for `path` in an image clipped to `clip`; false when the
// path misses the clip, as the framework then fills nothing.
bool pathTable (juce::Rectangle<int> clip, const juce::Path& path, const juce::AffineTransform& transform,
                std::optional<juce::EdgeTable>& table)
{
    // The bounds test comes first so that a path wholly outside the clip costs no edge table.
    if (clip.isEmpty() || path.isEmpty() || ! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clip))
        return false;
    table.emplace (clip, path, transform);
    return ! table->isEmpty();
}
} // namespace

bool FastFill::canPaintInto (const juce::Image& image)
{
    if (! image.isValid() || image.getFormat() != juce::Image::RGB)
        return false;
    // The format alone is not enough: an RGB image of another image type is refused too.
    if (dynamic_cast<juce::SoftwareImageType*> (image.getPixelData()->createType().get()) == nullptr)
        return false;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // The run loops step through tightly packed 3-byte pixels. With a wider stride they would
    // write colour into the padding and drift off the pixels.
    return data.pixelStride == 3;
}

void FastFill::fill (juce::Image& image, juce::Rectangle<int> clip, const juce::Path& path, const juce::AffineTransform& transform,
                     const juce::ColourGradient& gradient)
{
    jassert (canPaintInto (image));
    // Rows trusts this clip for its pointers, so it may not reach outside the image.
    clip = clip.getIntersection (image.getBounds());
    std::optional<juce::EdgeTable> table;
    if (! pathTable (clip, path, transform, table))
        return;

    // The framework samples a gradient at pixel centres, and moves the gradient's points instead of
    // transforming each pixel when the transform only moves.
    auto colours = gradient;
    // Moving by half a pixel lets whole pixel numbers stand for pixel centres. A gradient point at
    // y = 10 under a move of 5 lands at 14.5, so row 15 lies half a pixel past it.
    auto t = transform.translated (-0.5f, -0.5f);
    if (t.isOnlyTranslation())
    {
        colours.point1.applyTransform (t);
        colours.point2.applyTransform (t);
        // The points now carry the move, so the transform is cleared to keep it from being applied
        // twice in the lookup table and the index.
        t = {};
    }
    const int entries = colours.createLookupTable (t, lookup);
    const LinearIndex index (colours, t, entries - 1);

    const auto area = table->getMaximumBounds();
    // Across a horizontal gradient the colour depends on x alone, so one set of columns serves
    // every row of the fill.
    if (index.horizontal)
    {
        const auto bytes = (size_t) area.getWidth() * 3;
        columnSource.resize (bytes);
        columnInverse.resize (bytes);
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = lookup[index.at (x, index.start)];
            const auto at = (size_t) (x - area.getX()) * 3;
            columnSource[at + kR] = c.getRed();
            columnSource[at + kG] = c.getGreen();
            columnSource[at + kB] = c.getBlue();
            // The inverse alpha is stored three times, once for each colour byte of the pixel.
            std::fill_n (columnInverse.begin() + (std::ptrdiff_t) at, 3, (std::uint16_t) (256 - c.getAlpha()));
        }
    }

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // The filler keeps references to data and index and pointers into the member buffers, so none
    // of them may change or go away until iterate returns.
    GradientFiller filler (data, clip, index, lookup.get(), columnSource.data(), columnInverse.data(), area.getX());
    table->iterate (filler);
}

void FastFill::fill (juce::Image& image, juce::Rectangle<int> clip, const juce::Path& path, const juce::AffineTransform& transform,
                     juce::Colour colour)
{
    jassert (canPaintInto (image));
    clip = clip.getIntersection (image.getBounds());
    std::optional<juce::EdgeTable> table;
    if (pathTable (clip, path, transform, table))
        fill (image, clip, *table, colour);
}

void FastFill::fill (juce::Image& image, juce::Rectangle<int> clip, const juce::EdgeTable& table, juce::Colour colour)
{
    jassert (canPaintInto (image));
    // Also cutting to the table's bounds lets a table that misses the clip return before the image
    // is opened for writing.
    clip = clip.getIntersection (image.getBounds()).getIntersection (table.getMaximumBounds());
    if (clip.isEmpty())
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // getPixelARGB gives the premultiplied colour that the blend arithmetic expects.
    SolidFiller filler (data, clip, colour.getPixelARGB());
    table.iterate (filler);
}
} // namespace Quillforge
