#pragma once

#include "Engine/SidechainCopyDetector.h"
#include "Engine/SidechainSilenceCounter.h"

namespace Thudlantern
{
// Once per block: is the sidechain usable (present and not a copy of the
// main input), and has it been silent for 3 s? Audio thread.
class SidechainMonitor
{
public:
    void prepare (double sampleRate) noexcept
    {
        copyDetector.prepare (sampleRate);
        silence.prepare (sampleRate);
    }

    // Returns whether the sidechain is usable this block.
    bool processBlock (const float* const* main, int mainChannels, const float* const* sidechain, int sidechainChannels,
                       int numSamples) noexcept;

    bool isCopy() const noexcept { return copyDetector.isCopy(); }
    bool isSilent() const noexcept { return silence.isSilent(); }
    const SidechainCopyDetector& copyDetection() const noexcept { return copyDetector; }

private:
    SidechainCopyDetector copyDetector;
    SidechainSilenceCounter silence;
};
} // namespace Thudlantern
