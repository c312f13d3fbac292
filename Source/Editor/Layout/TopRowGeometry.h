#pragma once

// The status row's level bars and headroom block, in the row's own coordinates at scale s. The
// sizes follow the fonts, so they are measured, not tabled; the artwork tool draws the bar
// troughs from the same numbers the row lays its bars out with.

#include "Quillforge/Kit/Fonts/CoreFontCache.h"

#include <algorithm>

namespace Thudlantern::Layout
{
struct TopRowGeometry
{
    juce::Rectangle<float> kickBar, bassBar, headroomBlock, buttonArea;
    float labelColumnWidth = 0, valueSize = 0, unitSize = 0, labelSize = 0;
};

inline float glyphHeight (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getHeight();
}

inline TopRowGeometry topRowGeometry (float width, float height, float s)
{
    TopRowGeometry g;
    const float W = width, H = height;
    const float x0 = W - 396.0f * s;
    g.buttonArea = { x0, 0.0f, std::max (0.0f, 396.0f * s), H };

    g.valueSize = 100.0f * (0.64f * H) / glyphHeight (Quillforge::boldTextFont (100.0f), "0");
    g.unitSize = 18.0f * s;
    const auto valueFont = Quillforge::boldTextFont (g.valueSize);
    const auto unitFont = Quillforge::boldTextFont (g.unitSize);
    const float composedSample = valueFont.getStringWidthFloat ("+2.4") + 3.0f * s + unitFont.getStringWidthFloat ("dB");
    auto label = Quillforge::boldTextFont (100.0f);
    label.setExtraKerningFactor (0.04f);
    g.labelSize = 100.0f * composedSample / label.getStringWidthFloat ("HEADROOM");
    label.setHeight (g.labelSize);
    const float widest = valueFont.getStringWidthFloat ("-88.8") + 3.0f * s + unitFont.getStringWidthFloat ("dB");
    const float blockW = 2.0f * s + std::max (label.getStringWidthFloat ("HEADROOM"), widest);
    g.headroomBlock = { x0 - 24.0f * s - blockW, 0.0f, blockW, H };

    const auto labelFont = Quillforge::boldTextFont (16.0f * s);
    g.labelColumnWidth = std::max (labelFont.getStringWidthFloat ("kick"), labelFont.getStringWidthFloat ("bass")) + s;
    const float b = (H - 9.0f * s) / 2.0f;
    const float barX = g.labelColumnWidth + 10.0f * s;
    const float barW = std::max (0.0f, g.headroomBlock.getX() - 24.0f * s - barX);
    g.kickBar = { barX, 0.0f, barW, b };
    g.bassBar = { barX, H - b, barW, b };
    return g;
}
} // namespace Thudlantern::Layout
