#include "Analysis/Spectrum/AntiAliasLowPass.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
    // Pole-pair quality factors of an 8th-order Butterworth, lowest Q first
    // so the resonant section sees an already band-limited signal.
    constexpr double kQualities[AntiAliasLowPass::kSections] { 0.5098, 0.60134, 0.89998, 2.56292 };
    constexpr double kMaxCutoffHz = 800.0;
    constexpr double kPi = 3.141592653589793;
} // namespace

void AntiAliasLowPass::design (double sampleRate) noexcept
{
    const double cutoff = std::min (0.45 * sampleRate, kMaxCutoffHz);
    const double w0 = 2.0 * kPi * cutoff / sampleRate;
    const double cosW0 = std::cos (w0);

    for (int i = 0; i < kSections; ++i)
    {
        const double alpha = std::sin (w0) / (2.0 * kQualities[i]);
        const double a0 = 1.0 + alpha;
        auto& s = sections[i];
        s.b0 = (float) ((1.0 - cosW0) / 2.0 / a0);
        s.b1 = (float) ((1.0 - cosW0) / a0);
        s.b2 = s.b0;
        s.a1 = (float) (-2.0 * cosW0 / a0);
        s.a2 = (float) ((1.0 - alpha) / a0);
        s.z1 = 0.0f;
        s.z2 = 0.0f;
    }
}
} // namespace Thudlantern
