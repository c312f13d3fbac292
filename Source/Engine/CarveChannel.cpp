/*
 * Clears and checks one channel's filter state, full bell and cascade together.
 */
#include "Engine/CarveChannel.h"

#include <cmath>

namespace Thudlantern
{
void CarveChannel::reset() noexcept
{
    full.reset();
    for (auto& stage : cascade)
        stage.reset();

    lastFull = lastCascade = 0.0f;
}

void CarveChannel::recoverIfNonFinite() noexcept
{
    if (! std::isfinite (lastFull) || ! std::isfinite (lastCascade))
        reset();
}

bool CarveChannel::isAtRest() const noexcept
{
    // A single non-zero state value keeps process() filtering at unity gain, so a tail still rings
    // out.
    if (! full.isAtRest())
        return false;

    for (const auto& stage : cascade)
        if (! stage.isAtRest())
            return false;

    return true;
}
} // namespace Thudlantern
