#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace Quillforge
{
// Fills paths into a software RGB image pixel for pixel as the framework's software renderer does
// (the same edge table, the same gradient lookup and index arithmetic, the same blending
// arithmetic for a solid colour and for a gradient); only the loops differ. The framework looks up
// and blends one pixel at a time. Here a run of pixels under one colour, or under a gradient that
// runs straight across (a colour per column), is blended in loops the compiler turns into vector
// instructions, and an edge table that does not change between frames can be kept and filled again.
// Large translucent areas painted every frame cost a fraction of what they did.
//
// One thread at a time (the message thread): the object keeps its scratch rows between fills.
class FastFill
{
public:
    // Whether `image` is one this class can paint into: a software image in the RGB format.
    static bool canPaintInto (const juce::Image& image);

    // Fills `path`, taken into the image's pixels by `transform`, within `clip` (the image's
    // pixels), as Graphics::fillPath does with the gradient (its points in the path's coordinates)
    // or the colour set. The image must pass canPaintInto.
    void fill (juce::Image& image, juce::Rectangle<int> clip, const juce::Path& path, const juce::AffineTransform& transform,
               const juce::ColourGradient& gradient);
    void fill (juce::Image& image, juce::Rectangle<int> clip, const juce::Path& path, const juce::AffineTransform& transform,
               juce::Colour colour);

    // Fills a kept edge table (in the image's pixels) within `clip` with a colour.
    void fill (juce::Image& image, juce::Rectangle<int> clip, const juce::EdgeTable& table, juce::Colour colour);

private:
    std::vector<std::uint8_t> columnSource;   // a horizontal gradient's colour per column, as the image's bytes
    std::vector<std::uint16_t> columnInverse; // 256 − its alpha, per byte
    juce::HeapBlock<juce::PixelARGB> lookup;
};
} // namespace Quillforge
