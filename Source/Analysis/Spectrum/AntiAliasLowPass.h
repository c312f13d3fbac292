#pragma once

namespace Thudlantern
{
// 8th-order Butterworth low-pass in front of the analysers' decimation, so
// that nothing above the decimated band folds into the displayed 12–650 Hz.
// Four biquad sections in float, pass-through until designed.
class AntiAliasLowPass
{
public:
    static constexpr int kSections = 4;

    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;
    };

    // Cut-off min(0.45 × sampleRate, 800 Hz); clears the state.
    void design (double sampleRate) noexcept;

    float process (float x) noexcept
    {
        for (auto& s : sections)
        {
            const float y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

    const Section& section (int index) const noexcept { return sections[index]; }

private:
    Section sections[kSections];
};
} // namespace Thudlantern
