#pragma once

// The strip under the curve display's plot, left to right: the root's name with its jog arrows, a
// separator, the root's frequency, a separator, the auto-detect button, the sub/punch pair and the
// status line up to the right margin. Numbers only: the text widths come in measured (at scale 1)
// from the display's fonts.

#include <juce_graphics/juce_graphics.h>

namespace Thudlantern::Layout
{
inline constexpr float stripMargin = 15.0f;       // before, between and after the strip's items
inline constexpr float stripItemHeight = 32.4f;   // the items' height, where the strip is tall enough
inline constexpr float stripTopGap = 0.75f;       // between the plot and the strip, rounded up to a pixel
inline constexpr float jogArrowsWidth = 20.0f;    // the up/down arrows after the root's name
inline constexpr float subPunchWidth = 132.0f;    // the sub/punch pair
inline constexpr float autoDetectPadding = 68.8f; // the auto-detect button around its text
inline constexpr float separatorInset = 4.0f;     // a separator's gap to the items' top and bottom
// How far at most a typical frequency text is moved in from where the widest one starts: the
// widest ("200.00 Hz") then still ends half a margin's gap before the next separator.
inline constexpr float frequencyInsetLimit = stripMargin / 4.0f;

// Widths at scale 1 of the texts that size the strip's fields.
struct StripTextWidths
{
    float rootName = 0;       // the widest note name
    float frequency = 0;      // the widest frequency text
    float autoDetect = 0;     // the auto-detect button: its text and padding
    float frequencyInset = 0; // how far a typical frequency text sits in from the widest one
};

struct CurveStrip
{
    juce::Rectangle<int> rootLabel, autoDetect, subPunch;
    juce::Rectangle<float> frequencyField, statusField;
    float separatorX[2] {};
    float itemTop = 0, itemHeight = 0;
};

// The strip of a display `width` x `height` at scale s whose strip is `stripHeight` design units
// tall at the bottom.
CurveStrip curveStrip (float width, float height, float s, float stripHeight, const StripTextWidths& texts);
} // namespace Thudlantern::Layout
