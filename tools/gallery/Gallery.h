#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gallery
{
// Every kit widget in its states, drawn at `scale` device pixels per logical pixel.
juce::Image renderStates (float scale);
// The window as the editor will build it: panel, logos, knobs, strip and toggles in place.
juce::Image renderWindow (float scale);
} // namespace Gallery
