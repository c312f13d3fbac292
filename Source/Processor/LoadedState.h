#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Thudlantern
{
// Makes a tree read from a saved chunk (the live state or a slot) safe to hand to the parameter
// tree, so that it means the same in every instance whatever that instance held before:
// - a property name the XML held twice is kept once, with its first value, as lookups see it;
// - the chunk-only slot children and properties are removed;
// - elements of its own nested deeper than a slot can carry are cut off: a save puts a copy of
//   the state inside a slot, a level deeper, and what the instance saves must load again;
// - the processor's own root properties get their types (numbers only from plain decimal text;
//   what cannot be read takes its default and stays present);
// - every parameter has exactly one entry, holding a value it can take: a missing value or one
//   that is not a number becomes the default, one out of range the nearest end, one between
//   steps the nearest step;
// - a state saved before the detection results existed gets the sub position at its own root, no
//   punch position and the sub detection mode.
void tidyLoadedState (juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree);
} // namespace Thudlantern
