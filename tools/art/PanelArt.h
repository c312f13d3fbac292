#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Art
{
// The front panel at `k` device pixels per design unit (1 or 2): walnut face and cheeks, the
// curve display's bezel and glass, the shape display's screen, the level-bar troughs, the
// button strip's outline and four screws, all placed from the editor's layout numbers.
juce::Image renderPanel (int k);

// One walnut side piece, 25 units wide and the window's height, at 2 pixels per unit.
juce::Image renderCheek (bool right);
} // namespace Art
