#pragma once

namespace Thudlantern
{
// Centre of the carve: the note `rootIndex` (0 = C … 11 = B) in octave
// `octaveIndex` + 1, moved by `tuneSemitones`, evaluated in single precision
// so that the editor and the audio thread agree to the last bit.
float carveFrequencyHz (int rootIndex, int octaveIndex, float tuneSemitones) noexcept;

// The width parameter grows with the carve's width; the filter wants Q.
float carveQ (float widthValue) noexcept;
} // namespace Thudlantern
