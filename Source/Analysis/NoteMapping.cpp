#include "Analysis/NoteMapping.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
NoteMapping mapFrequencyToNote (double frequencyHz) noexcept
{
    const double m = 12.0 * std::log2 (frequencyHz / 440.0) + 69.0;
    // Far outside the range the nearest note is the range end; clamping first keeps infinities
    // out of the distance comparison.
    const double target = std::isnan (m)
                              ? static_cast<double> (NoteMapping::kLowestMidiNote)
                              : std::clamp (m, NoteMapping::kLowestMidiNote - 1.0, NoteMapping::kHighestMidiNote + 1.0);

    int nearest = NoteMapping::kLowestMidiNote;

    for (int k = NoteMapping::kLowestMidiNote + 1; k <= NoteMapping::kHighestMidiNote; ++k)
        if (std::abs (target - k) < std::abs (target - nearest)) // strict: a tie keeps the lower note
            nearest = k;

    NoteMapping note;
    note.rootIndex = nearest % 12;
    note.octIndex = nearest / 12 - 2;
    note.tuneSemitones = std::isnan (m) ? 0.0f : static_cast<float> (std::clamp (m - nearest, -1.0, 1.0));
    return note;
}

juce::String noteText (int rootIndex, int octIndex)
{
    static constexpr const char* kNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (kNames[std::clamp (rootIndex, 0, 11)]) + juce::String (std::clamp (octIndex, 0, 2) + 1);
}
} // namespace Thudlantern
