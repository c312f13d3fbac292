#pragma once

#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"

#include <chrono>
#include <thread>

namespace Thudlantern::Testing
{
// Polls until ready() holds or ten seconds pass; for results that an analyser thread must
// produce. The limit only ends a failing wait: on a loaded machine an analyser thread can go
// unscheduled for a good while, and a passing wait returns as soon as ready() holds.
template <typename Ready> bool waitUntil (Ready&& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (ready())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return ready();
}

// Waits until the analyser thread has run a whole pass that began after this call: by then it has
// drained every sample pushed before the call and published any frame those samples made due.
// The pass running now may have begun before the caller's last push; the one after it cannot
// have, so two finished passes are needed.
inline bool waitForFullPass (const LiveSpectrumAnalyzer& analyser)
{
    const auto before = analyser.completedPasses();
    return waitUntil ([&] { return analyser.completedPasses() >= before + 2; });
}
} // namespace Thudlantern::Testing
