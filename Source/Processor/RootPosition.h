#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Thudlantern
{
// A candidate centre for the carve: the kick's sub root or its punch.
struct RootPosition
{
    bool hasPosition = false;
    int rootIndex = 0;          // 0 to 11, C to B
    int octIndex = 0;           // 0 to 2, octaves 1 to 3
    float tuneSemitones = 0.0f; // -1 to 1
    juce::String statusText;    // shown in the status line when the position is applied

    float frequencyHz() const noexcept;
};

namespace DetectionModes
{
inline constexpr int sub = 0;
inline constexpr int punch = 1;
} // namespace DetectionModes

// Positions live as properties of the parameter state tree, so they travel with the project.
RootPosition loadPosition (const juce::ValueTree& state, int mode);
void storePosition (juce::ValueTree& state, int mode, const RootPosition& position);
} // namespace Thudlantern
