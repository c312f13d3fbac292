#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Art
{
// The vector pictures, as SVG text that JUCE's SVG reader draws fully: filled and stroked paths
// only, no styles, filters or masks.
juce::String cubeIconSvg (bool on);
juce::String productLogoSvg();
// The application icon of the Standalone's desktop entry: the logo's lantern on the panel's dark.
juce::String productIconSvg();
juce::String makerLogoSvg();

// A square SVG drawn to a square picture of that many pixels a side, as the framework's SVG reader
// draws it (for hosts and desktops that want a bitmap icon).
juce::Image renderSvg (const juce::String& svg, int size);
} // namespace Art
