#include "Engine/CarveFrequency.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
float carveFrequencyHz (int rootIndex, int octaveIndex, float tuneSemitones) noexcept
{
    const int root = std::clamp (rootIndex, 0, 11);
    const int octave = std::clamp (octaveIndex, 0, 2) + 1;
    const int midiNote = root + 12 + 12 * octave;

    return 440.0f * std::pow (2.0f, (static_cast<float> (midiNote) + tuneSemitones - 69.0f) / 12.0f);
}

float carveQ (float widthValue) noexcept
{
    return 8.0f - ((widthValue - 0.5f) / 7.5f) * 7.5f;
}
} // namespace Thudlantern
