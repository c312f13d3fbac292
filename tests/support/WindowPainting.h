#pragma once

// The plug-in window painted as a host's window system paints it: whole once, then only the areas
// that its components asked to repaint, at a screen's pixel density. The window benchmarks time
// these paints; the repaint tests compare their pixels with a whole paint.

#include "Editor/ThudlanternEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>

namespace Thudlantern::Testing
{
// A picture of `c` at `density` device pixels per logical pixel.
inline juce::Image windowPicture (const juce::Component& c, float density = 1.0f)
{
    return juce::Image (juce::Image::RGB, juce::roundToInt ((float) c.getWidth() * density),
                        juce::roundToInt ((float) c.getHeight() * density), true, juce::SoftwareImageType());
}

namespace detail
{
inline void paintInto (juce::Component& c, juce::Image& picture, float density, const juce::RectangleList<int>* areas)
{
    juce::Graphics g (picture);
    if (density != 1.0f)
        g.addTransform (juce::AffineTransform::scale (density));
    if (areas != nullptr)
        g.reduceClipRegion (*areas);
    c.paintEntireComponent (g, true);
}
} // namespace detail

inline void paintWhole (juce::Component& c, juce::Image& picture, float density = 1.0f)
{
    detail::paintInto (c, picture, density, nullptr);
}

// Paints only `areas` (the component's logical coordinates) over what the picture holds.
inline void paintAreas (juce::Component& c, juce::Image& picture, const juce::RectangleList<int>& areas, float density = 1.0f)
{
    if (! areas.isEmpty())
        detail::paintInto (c, picture, density, &areas);
}

// What the window's animated displays asked to repaint since the last call, in the window's
// coordinates.
inline juce::RectangleList<int> askedToRepaint (ThudlanternEditor& editor)
{
    juce::RectangleList<int> areas;
    auto curve = editor.getCurveDisplay().pacing().takeRepaintedAreas();
    curve.offsetAll (editor.getCurveDisplay().getPosition());
    areas.add (curve);
    auto row = editor.getStatusRow().pacing().takeRepaintedAreas();
    row.offsetAll (editor.getStatusRow().getPosition());
    areas.add (row);
    return areas;
}

// The largest difference of one colour channel (of 255) between two pictures of one size.
inline int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = pa.getPixelColour (x, y), q = pb.getPixelColour (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}
} // namespace Thudlantern::Testing
