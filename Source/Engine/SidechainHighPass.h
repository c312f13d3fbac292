#pragma once

namespace Thudlantern
{
// Second-order Butterworth high-pass on the detector path. Double precision:
// at 20 Hz and high sample rates a float biquad would lose the low end to
// coefficient rounding. Audio thread only.
class SidechainHighPass
{
public:
    // Forgets the design and state; `sampleRate` is used for later designs.
    void prepare (double sampleRate) noexcept;

    // Once per block. `cutoffHz` below 1 switches the filter off; switching it
    // on clears the state so an old transient cannot ring into the detector.
    void setCutoff (float cutoffHz) noexcept;

    bool isOn() const noexcept { return on; }
    double designedFrequency() const noexcept { return lastFrequency; }

    double processSample (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // After a block: a non-finite state would otherwise poison every later block.
    void recoverIfNonFinite() noexcept;

    double stateZ1() const noexcept { return z1; }
    double stateZ2() const noexcept { return z2; }

private:
    void design (double frequency) noexcept;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    double lastFrequency = -1.0;
    double sampleRate = 44100.0;
    bool on = false;
};
} // namespace Thudlantern
