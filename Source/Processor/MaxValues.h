#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace Thudlantern
{
// Max mode's part of the saved state: whether it is on, and the depth, width and slope it returns
// to. It lives as properties of the parameter tree, so it travels with saved states, slots and undo.
struct MaxValues
{
    bool enabled = false;
    std::array<float, 3> savedBeforeMax {}; // depth, width, slope
};

// The three parameters max mode pushes to their maxima, in depth, width, slope order.
using MaxParameters = std::array<juce::RangedAudioParameter*, 3>;
MaxParameters maxParameters (juce::AudioProcessorValueTreeState& tree);

// All three within a thousandth of their range of their maxima.
bool isAtMax (const MaxParameters& parameters);

// A state saved before max mode was stored has no values; all three at their maxima then meant max
// mode was on, returning to the parameters' defaults.
MaxValues readMaxValues (const juce::ValueTree& state, const MaxParameters& parameters);
void writeMaxValues (juce::ValueTree& state, const MaxValues& values);
} // namespace Thudlantern
