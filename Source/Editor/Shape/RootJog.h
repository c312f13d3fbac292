#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Thudlantern::Jog
{
inline constexpr int kHighestIndex = 35; // B3; index = root + 12 × oct
inline constexpr float kPixelsPerStep = 10.0f;

// Semitones for a vertical drag (positive dy is downwards): the first pixel up is already one
// step, downwards a full 10 pixels are needed.
int steps (float dyPixels);
// The root index a drag from a start index reaches, clamped to C1 … B3.
int dragIndex (int startIndex, float dyPixels);

// A typed note ("c#2", "B3", "A 1"): spaces removed, any case, octave 1 … 3. Gives the root index.
std::optional<int> parseNote (const juce::String& text);
} // namespace Thudlantern::Jog
