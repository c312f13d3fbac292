#pragma once

// Notes, frequencies and the width control's Q, defined once for the engine, the kick analysis,
// the processor and the tools. Plain C++ so the engine may include it too.
#include <cmath>

namespace Thudlantern::Notes
{
inline constexpr const char* kNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

inline constexpr int kConcertAMidi = 69; // A4, 440 Hz

// The root, oct and tune controls: note index 0 (C) to 11 (B) in octave 1 to 3 (index 0 to 2).
inline constexpr int kOctaveCount = 3;
constexpr int midiNoteOf (int rootIndex, int octaveIndex) noexcept { return rootIndex + 12 * (octaveIndex + 1) + 12; }
inline constexpr int kLowestControlMidi = midiNoteOf (0, 0);                  // C1
inline constexpr int kHighestControlMidi = midiNoteOf (11, kOctaveCount - 1); // B3

// Where a kick's root can sit: B0 to C4, one note beyond the controls on either side.
inline constexpr int kLowestRootMidi = kLowestControlMidi - 1;
inline constexpr int kHighestRootMidi = kHighestControlMidi + 1;

// Single precision, as the audio thread computes the carve centre, so the editor agrees to the bit.
inline float frequencyOfMidi (float midiNote) noexcept { return 440.0f * std::pow (2.0f, (midiNote - (float) kConcertAMidi) / 12.0f); }

inline double frequencyOfMidi (double midiNote) noexcept { return 440.0 * std::pow (2.0, (midiNote - kConcertAMidi) / 12.0); }

inline double midiOfFrequency (double hz) noexcept { return 12.0 * std::log2 (hz / 440.0) + kConcertAMidi; }

// The width parameter grows with the carve's width; the filter, and the user, see Q = 8.5 - width.
inline float qOfWidth (float width) noexcept { return 8.0f - ((width - 0.5f) / 7.5f) * 7.5f; }
inline float widthOfQ (float q) noexcept { return ((8.0f - q) / 7.5f) * 7.5f + 0.5f; }
} // namespace Thudlantern::Notes
