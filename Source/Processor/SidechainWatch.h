#pragma once

#include <atomic>

namespace Thudlantern
{
// Notices when the sidechain the detection listens to changes under it: its channels come or go,
// or it turns out to be a copy of the main input. The audio thread sees every block, so nothing
// is missed and the rule holds whether a window is open or not; the message thread takes the
// news and forgets what the old sidechain said. The first block is the baseline: the sidechain a
// host had all along is no change.
class SidechainWatch
{
public:
    // Audio thread, after each block. Lock-free. Returns whether the sidechain changed with it.
    bool observe (int channelCount, bool usable) noexcept
    {
        const int seen = channelCount * 2 + (usable ? 1 : 0);
        const bool changed = last >= 0 && seen != last;
        last = seen;
        if (changed)
            news.store (true, std::memory_order_release);
        return changed;
    }

    // Message thread: whether the sidechain changed since the last call.
    bool takeChange() noexcept { return news.exchange (false, std::memory_order_acquire); }

private:
    int last = -1; // audio thread only; -1 until the first block
    std::atomic<bool> news { false };
};
} // namespace Thudlantern
