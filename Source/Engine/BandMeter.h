#pragma once

namespace Thudlantern
{
// Band-pass at the carve frequency and Q (0 dB at the centre) on the output,
// so the editor can show how much energy is left where the kick's root sits.
// Double precision, audio thread.
class BandMeter
{
public:
    void reset() noexcept { s1 = s2 = 0.0; }

    // Once per block.
    void design (double sampleRate, float frequencyHz, float q) noexcept;

    double process (double u) noexcept
    {
        const double y = b0 * u + s1;
        s1 = s2 - a1 * y;
        s2 = -b0 * u - a2 * y;
        return y;
    }

    // After a block: the meter runs on the output, which may have carried a
    // non-finite sample; without this it would read nothing until the next prepare.
    void recoverIfNonFinite() noexcept;

private:
    double b0 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
};
} // namespace Thudlantern
