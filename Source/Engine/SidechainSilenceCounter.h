#pragma once

#include <cstdint>

namespace Thudlantern
{
// Flags a connected sidechain on which nothing has arrived for 3 s, so the
// editor can tell the user that the kick is routed but silent. Audio thread.
class SidechainSilenceCounter
{
public:
    static constexpr float kSignalFloor = 1.0e-4f;

    void prepare (double sampleRate) noexcept;

    // `blockPeak` is the largest absolute sidechain sample of the block;
    void processBlock (bool usable, float blockPeak, int numSamples) noexcept;

    bool isSilent() const noexcept { return silent; }
    int64_t silentSamples() const noexcept { return count; }
    int64_t limit() const noexcept { return silenceLimit; }

private:
    int64_t count = 0;
    int64_t silenceLimit = 132300;
    bool silent = false;
};
} // namespace Thudlantern
