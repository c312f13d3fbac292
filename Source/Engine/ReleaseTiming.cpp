/*
 * Turns the host's tempo and a note division into a release time in milliseconds.
 */
#include "Engine/ReleaseTiming.h"

#include <algorithm>
#include <array>

namespace Thudlantern
{
namespace
{
constexpr double kDefaultTempoBpm = 120.0;
constexpr std::array<double, 6> kDivisionBeats { 0.25, 1.0 / 6.0, 0.375, 0.5, 1.0 / 3.0, 0.75 };
} // namespace

double resolveTempo (bool hostGivesTempo, double hostBpm, double& lastTempo) noexcept
{
    double tempo = (hostGivesTempo && hostBpm > 0.0) ? hostBpm : lastTempo;

    // Written as a negation so that a NaN tempo also takes the default.
    if (! (tempo > 0.0))
        tempo = kDefaultTempoBpm;

    lastTempo = tempo;
    return tempo;
}

float syncedReleaseMs (double tempoBpm, int divisionIndex) noexcept
{
    const auto index = static_cast<size_t> (std::clamp (divisionIndex, 0, static_cast<int> (kDivisionBeats.size()) - 1));
    // At 120 BPM a beat lasts 500 ms, so index 3 gives 250 ms.
    return static_cast<float> (kDivisionBeats[index] * (60.0 / tempoBpm) * 1000.0);
}
} // namespace Thudlantern
