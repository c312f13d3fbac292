/*
 * Paints the frame in layers, back to front: a vertical gradient, a cheek image at either side
 * over the full height, then a pale lip around the lower half of each display. The gradient is
 * kept between paints as a one-pixel column that is stretched across the window, so its colours
 * are worked out again only when the number of device rows changes.
 */
#include "Editor/Window/FallbackFrame.h"

#include "Editor/Layout/DesignLayout.h"

namespace Thudlantern
{
namespace L = Layout;

FallbackFrame::FallbackFrame (juce::Image left, juce::Image right) : leftCheek (std::move (left)), rightCheek (std::move (right)) {}

// Lifts each channel up to 6% of the way to white at the top, leaves the base colour at the middle
// and darkens to 80% at the bottom: red 35 becomes 48 at t = 0 and 28 at t = 1.
juce::Colour FallbackFrame::shade (float t) noexcept
{
    const auto channel = [t] (juce::uint8 c)
    {
        float v = c;
        if (t < 0.5f)
            v = c + (255.0f - c) * (1.0f - 2.0f * t) * 0.06f;
        else if (t > 0.5f)
            v = c * (1.0f - (2.0f * t - 1.0f) * 0.2f);
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v));
    };
    const juce::Colour base (0xff231d19);
    return juce::Colour (channel (base.getRed()), channel (base.getGreen()), channel (base.getBlue()));
}

void FallbackFrame::paint (juce::Graphics& g, juce::Rectangle<int> size, float s, juce::Rectangle<int> curveDisplay,
                           juce::Rectangle<int> shapeDisplay)
{
    const int width = size.getWidth(), height = size.getHeight();
    g.fillAll (juce::Colour (0xff1c1714));
    const float density = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int rows = std::max (1, juce::roundToInt ((float) height * density));
    // The colours depend on the row count alone, so a change of width keeps the column.
    if (background.getHeight() != rows)
    {
        background = juce::Image (juce::Image::RGB, 1, rows, false);
        for (int row = 0; row < rows; ++row)
            background.setPixelAt (0, row, shade (((float) row + 0.5f) / (float) rows));
    }
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (background, size.toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (leftCheek.isValid())
        g.drawImage (leftCheek, juce::Rectangle<int> (0, 0, juce::roundToInt (L::cheekWidth * s), height).toFloat(),
                     juce::RectanglePlacement::stretchToFit);
    if (rightCheek.isValid())
    {
        // The width is whatever remains right of x, so rounding leaves no gap at the window's
        // edge; the cap keeps it from going negative.
        const int x = std::min (width, juce::roundToInt ((L::designWidth - L::cheekWidth) * s));
        g.drawImage (rightCheek, juce::Rectangle<int> (x, 0, width - x, height).toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    paintRim (g, curveDisplay, s);
    paintRim (g, shapeDisplay, s);
}

void FallbackFrame::paintRim (juce::Graphics& g, juce::Rectangle<int> area, float s)
{
    if (area.isEmpty())
        return;
    const float radius = 8.0f * s;
    const auto r = area.toFloat();
    juce::Path lip;
    lip.addRoundedRectangle (r.translated (0.0f, std::max (s, 1.0f)), radius);
    lip.addRoundedRectangle (r, radius);
    // With even-odd filling the overlap of the two shapes cancels out, leaving thin slivers at the
    // top and bottom; the clip below drops the top one.
    lip.setUsingNonZeroWinding (false);
    juce::Graphics::ScopedSaveState state (g);
    const int half = juce::roundToInt (r.getY() + r.getHeight() / 2.0f);
    g.reduceClipRegion (area.withTop (half).withBottom (area.getBottom() + juce::roundToInt (std::max (s, 1.0f)) + 1));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillPath (lip);
}
} // namespace Thudlantern
