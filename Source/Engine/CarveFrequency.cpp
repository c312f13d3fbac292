/*
 * Turns note, octave and tuning into a frequency, and width into Q, through the Notes helpers.
 */
#include "Engine/CarveFrequency.h"
#include "Engine/NoteArithmetic.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
float carveFrequencyHz (int rootIndex, int octaveIndex, float tuneSemitones) noexcept
{
    // Indices out of range land on the nearest end, so root 14 counts as 11; the tuning is not
    // clamped.
    const int midiNote = Notes::midiNoteOf (std::clamp (rootIndex, 0, 11), std::clamp (octaveIndex, 0, Notes::kOctaveCount - 1));
    return Notes::frequencyOfMidi (static_cast<float> (midiNote) + tuneSemitones);
}

float carveQ (float widthValue) noexcept { return Notes::qOfWidth (widthValue); }
} // namespace Thudlantern
