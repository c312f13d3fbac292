/*
 * Places the strip's items left to right on one shared top and height, each x built on the one
 * before, with the status field taking the width that is left.
 */
#include "Editor/Layout/CurveStrip.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern::Layout
{
CurveStrip curveStrip (float W, float H, float s, float stripHeight, const StripTextWidths& texts)
{
    CurveStrip strip;
    const float y0 = std::round (H - s * stripHeight);
    const float gap = std::ceil (stripTopGap * s);
    const float e = H - y0 - gap;
    const int E = juce::roundToInt (e);
    // Items centred in the space left, with an even margin above and below.
    int A = juce::roundToInt (stripItemHeight * s);
    // An odd remainder would put the items on a half pixel: with 98 free and 49 wanted, 50 leaves
    // 24 above and below.
    if ((E - A) % 2 != 0)
        A += 1;
    const float a = (float) std::min (E, A);
    const float t = y0 + gap + (e - a) / 2.0f;
    const float m = stripMargin * s;
    const float wn = texts.rootName, wf = texts.frequency, wb = texts.autoDetect;
    const float c = std::min (texts.frequencyInset, frequencyInsetLimit);
    const int top = juce::roundToInt (t), height = juce::roundToInt (a);
    strip.itemTop = t;
    strip.itemHeight = a;

    const float rootRight = m + jogArrowsWidth * s + s * wn;
    strip.rootLabel = { juce::roundToInt (m), top, juce::roundToInt (rootRight) - juce::roundToInt (m), height };
    strip.separatorX[0] = rootRight + m / 2.0f;
    strip.frequencyField = { rootRight + m + s * c, t, s * wf, a };
    // Takes the inset back out, so the separator stays put whatever the inset is.
    strip.separatorX[1] = (strip.frequencyField.getX() - s * c) + s * wf + m / 2.0f;
    const float x2 = strip.separatorX[1] - m / 2.0f + m + s * wb + m;
    const int L = (int) std::ceil (strip.separatorX[1] + 0.5f), R = juce::roundToInt (x2);
    // The same whole-pixel offset comes off both ends, which keeps the button centred between the
    // separator and the sub/punch pair.
    const int o = juce::roundToInt (((float) (R - L) - s * wb) / 2.0f);
    strip.autoDetect = { L + o, top, R - L - 2 * o, height };
    const float punchRight = x2 + subPunchWidth * s;
    strip.subPunch = { juce::roundToInt (x2), top, juce::roundToInt (punchRight) - juce::roundToInt (x2), height };
    // On a narrow display the width stops at zero instead of going negative.
    strip.statusField = { punchRight + m, t, std::max (0.0f, W - m - (punchRight + m)), a };
    return strip;
}
} // namespace Thudlantern::Layout
