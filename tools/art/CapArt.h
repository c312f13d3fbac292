#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Art
{
// The knob cap: a dark machined cap with a knurled, tapered skirt, a polished chamfer and a
// spun top, lit from the editor's light direction, centred in a transparent square of `size`
// pixels. The cap's radius is 0.33 of the square, as the knob drawing expects; its shadow stays
// inside 0.345 of it, clear of the value arc and the ticks.
juce::Image renderCap (int size);
} // namespace Art
