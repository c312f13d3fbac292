/*
 * Converts vertical drags and typed note names into a root index clamped or limited to the
 * supported notes.
 */
#include "Editor/Shape/RootJog.h"

#include "Engine/NoteArithmetic.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern::Jog
{
// Upward drags have negative dy and count up. Because of ceil, half a step up already gives 1,
// while half a step down gives 0.
int steps (float dy) { return (int) std::ceil (-dy / kPixelsPerStep); }

int dragIndex (int startIndex, float dy) { return std::clamp (startIndex + steps (dy), 0, kHighestIndex); }

std::optional<int> parseNote (const juce::String& typed)
{
    const auto text = typed.removeCharacters (" ").toUpperCase();
    if (text.length() < 2 || ! juce::CharacterFunctions::isDigit (text.getLastCharacter()))
        return std::nullopt;
    const int octave = text.getLastCharacter() - '0';
    if (octave < 1 || octave > 3)
        return std::nullopt;
    const auto name = text.dropLastCharacters (1);
    // The name at position 1 with octave 2 gives 1 + 12 × 1 = 13.
    for (int i = 0; i < 12; ++i)
        if (name == Notes::kNames[i])
            return i + 12 * (octave - 1);
    return std::nullopt;
}
} // namespace Thudlantern::Jog
