#pragma once

#include <juce_core/juce_core.h>
#include "Engine/NoteArithmetic.h"

namespace Thudlantern
{
// A frequency as the root, octave and fine tune the carve parameters take.
struct NoteMapping
{
    static constexpr int kLowestMidiNote = Notes::kLowestControlMidi;
    static constexpr int kHighestMidiNote = Notes::kHighestControlMidi;

    int rootIndex = 0;          // 0 to 11, C to B
    int octIndex = 0;           // 0 to 2 for octaves 1 to 3
    float tuneSemitones = 0.0f; // -1 to 1; beyond +-0.5 only outside C1 to B3
};

// The nearest note from C1 to B3; halfway between two notes the lower one wins, so the tune is
// then +0.5. Non-positive or non-finite frequencies give C1 with the tune clamped (or 0 for NaN).
NoteMapping mapFrequencyToNote (double frequencyHz) noexcept;

// "C" ... "B" followed by the octave number 1 to 3, as in "A#1". Indices are clamped.
juce::String noteText (int rootIndex, int octIndex);
} // namespace Thudlantern
