/*
 * Lays out the strip under the plot with fixed text widths at five window scales and checks the
 * order, the bounds and the vertical centring of its items. The buttons and the root label are
 * whole-pixel rectangles while the fields and separators are floats, so the checks allow for
 * rounding.
 */
#include "Editor/Layout/CurveStrip.h"

#include <gtest/gtest.h>

namespace
{
using namespace Thudlantern::Layout;

// The strip's items at the window's scales: left to right in order, apart, inside the display and
// centred in the height the strip leaves under the plot.
TEST (CurveStrip, ItemsRunInOrderInsideTheStripAtEveryScale)
{
    const StripTextWidths texts { 62.0f, 96.0f, 160.0f, 6.0f };
    for (float s : { 0.45f, 0.8f, 1.0f, 2.0f, 3.0f })
    {
        const float W = std::round (695.0f * s), H = std::round (322.0f * s), stripHeight = 58.0f;
        const auto strip = curveStrip (W, H, s, stripHeight, texts);
        SCOPED_TRACE (s);
        EXPECT_LT ((float) strip.rootLabel.getRight(), strip.separatorX[0]);
        EXPECT_LT (strip.separatorX[0], strip.frequencyField.getX());
        EXPECT_LT (strip.frequencyField.getRight(), strip.separatorX[1]);
        EXPECT_LT (strip.separatorX[1], (float) strip.autoDetect.getX());
        EXPECT_LE (strip.autoDetect.getRight(), strip.subPunch.getX());
        EXPECT_LE ((float) strip.subPunch.getRight(), strip.statusField.getX());
        EXPECT_NEAR (strip.statusField.getRight(), W - stripMargin * s, 0.01f);

        // The strip height is passed unscaled and multiplied by the scale here: at scale 1 the
        // plot ends at 322 - 58 = 264, at 0.45 at round(145 - 26.1) = 119.
        const float plotBottom = std::round (H - s * stripHeight);
        EXPECT_GE (strip.itemTop, plotBottom);
        EXPECT_LE (strip.itemTop + strip.itemHeight, H);
        // The gap under the plot is set aside first, rounded up to a whole pixel; the items are
        // centred in what remains.
        const float above = strip.itemTop - plotBottom - std::ceil (stripTopGap * s), below = H - strip.itemTop - strip.itemHeight;
        EXPECT_NEAR (above, below, 0.01f);
        for (const auto& item : { strip.rootLabel, strip.autoDetect, strip.subPunch })
        {
            EXPECT_EQ (item.getY(), juce::roundToInt (strip.itemTop));
            EXPECT_EQ (item.getHeight(), juce::roundToInt (strip.itemHeight));
        }
    }
}
} // namespace
