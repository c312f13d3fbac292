#pragma once

#include <chrono>
#include <thread>

namespace Thudlantern::Testing
{
// Polls until ready() holds or about two seconds pass; for results that an
// analyser thread must produce. Returns whether ready() held.
template <typename Ready> bool waitUntil (Ready&& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (ready())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return ready();
}
} // namespace Thudlantern::Testing
