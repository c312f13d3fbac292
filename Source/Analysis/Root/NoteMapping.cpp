#include "Analysis/Root/NoteMapping.h"
#include "Engine/NoteArithmetic.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
NoteMapping mapFrequencyToNote (double frequencyHz) noexcept
{
    const double m = Notes::midiOfFrequency (frequencyHz);
    // Far outside the range the nearest note is the range end; clamping first keeps infinities
    // out of the distance comparison.
    const double target = std::isnan (m) ? static_cast<double> (NoteMapping::kLowestMidiNote)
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
    return juce::String (Notes::kNames[std::clamp (rootIndex, 0, 11)]) +
           juce::String (std::clamp (octIndex, 0, Notes::kOctaveCount - 1) + 1);
}
} // namespace Thudlantern
