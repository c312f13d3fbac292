#pragma once

#include <juce_core/juce_core.h>

namespace Art
{
// The vector pictures, as SVG text that JUCE's SVG reader draws fully: filled and stroked paths
// only, no styles, filters or masks.
juce::String cubeIconSvg (bool on);
juce::String productLogoSvg();
juce::String makerLogoSvg();
} // namespace Art
