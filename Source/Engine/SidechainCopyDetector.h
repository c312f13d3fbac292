#pragma once

#include <cstdint>

namespace Thudlantern
{
// Decides whether the sidechain merely carries a copy of the main input (a
// common host default), in which case ducking would carve the bass with
// itself. A verdict must persist for three blocks and 100 ms before it flips,
// except at the start, where an exact copy is refused at once. Audio thread.
class SidechainCopyDetector
{
public:
    enum class Verdict { noData, copy, distinct };

    struct Correlation
    {
        Verdict verdict = Verdict::noData;
        double value = 0.0;
    };

    static constexpr double kCopyCorrelation = 0.999;
    static constexpr double kExactCopyCorrelation = 0.99999999;
    static constexpr float kSignalFloor = 1.0e-4f;

    // Correlation of one block. Equal channel counts compare channel by
    // channel; otherwise the channel means are compared.
    static Correlation correlate (const float* const* main, int mainChannels,
                                  const float* const* sidechain, int sidechainChannels, int numSamples) noexcept;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // One block; returns whether the sidechain is usable.
    bool processBlock (const float* const* main, int mainChannels,
                       const float* const* sidechain, int sidechainChannels, int numSamples) noexcept;

    bool isCopy() const noexcept { return copy; }
    bool isDecided() const noexcept { return decided; }
    bool isProvisional() const noexcept { return provisional; }
    double lastCorrelation() const noexcept { return correlation; }
    int64_t holdSamples() const noexcept { return hold; }

private:
    void clearCandidate() noexcept { candidateBlocks = 0; candidateSamples = 0; }
    bool usable() const noexcept { return ! copy && (decided || ! provisional); }

    bool copy = false;
    bool decided = false;
    bool provisional = false;
    double correlation = 0.0;
    int candidateBlocks = 0;
    int64_t candidateSamples = 0;
    int64_t hold = 4410;
};
} // namespace Thudlantern
