#include "Engine/SidechainCopyDetector.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr int kBlocksToFlip = 3;
constexpr double kHoldSeconds = 0.1;

// Accumulates the correlation sums of sample pairs (m, s). Two interleaved
// partial sums per quantity halve the add chains' latency; identical signals
// still give identical sums, so an exact copy still correlates at exactly 1.
struct Sums
{
    double ss = 0.0, ms = 0.0, mm = 0.0;
    float peakMain = 0.0f, peakSide = 0.0f;

    template <typename MainAt, typename SideAt>
    void accumulate (int numSamples, MainAt mainAt, SideAt sideAt) noexcept
    {
        double ss0 = 0.0, ms0 = 0.0, mm0 = 0.0, ss1 = 0.0, ms1 = 0.0, mm1 = 0.0;
        float pm0 = 0.0f, ps0 = 0.0f, pm1 = 0.0f, ps1 = 0.0f;

        auto add = [] (float m, float s, double& sSq, double& cross, double& mSq, float& pm, float& ps) noexcept
        {
            sSq += static_cast<double> (s) * s;
            cross += static_cast<double> (m) * s;
            mSq += static_cast<double> (m) * m;
            pm = std::max (pm, std::abs (m));
            ps = std::max (ps, std::abs (s));
        };

        int i = 0;
        for (; i + 2 <= numSamples; i += 2)
        {
            add (mainAt (i), sideAt (i), ss0, ms0, mm0, pm0, ps0);
            add (mainAt (i + 1), sideAt (i + 1), ss1, ms1, mm1, pm1, ps1);
        }
        if (i < numSamples)
            add (mainAt (i), sideAt (i), ss0, ms0, mm0, pm0, ps0);

        ss += ss0 + ss1;
        ms += ms0 + ms1;
        mm += mm0 + mm1;
        peakMain = std::max ({ peakMain, pm0, pm1 });
        peakSide = std::max ({ peakSide, ps0, ps1 });
    }
};

float channelMean (const float* const* channels, int numChannels, int i) noexcept
{
    float sum = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        sum += channels[c][i];
    return sum / static_cast<float> (numChannels);
}
} // namespace

SidechainCopyDetector::Correlation SidechainCopyDetector::correlate (const float* const* main, int mainChannels,
                                                                     const float* const* sidechain, int sidechainChannels,
                                                                     int numSamples) noexcept
{
    if (mainChannels < 1 || sidechainChannels < 1 || numSamples < 1 || main == nullptr || sidechain == nullptr)
        return {};

    Sums sums;

    if (mainChannels == sidechainChannels)
    {
        for (int c = 0; c < mainChannels; ++c)
        {
            const float* m = main[c];
            const float* s = sidechain[c];
            sums.accumulate (numSamples, [m] (int i) { return m[i]; }, [s] (int i) { return s[i]; });
        }
    }
    else
    {
        sums.accumulate (numSamples,
                         [=] (int i) { return channelMean (main, mainChannels, i); },
                         [=] (int i) { return channelMean (sidechain, sidechainChannels, i); });
    }

    if (sums.peakMain < kSignalFloor && sums.peakSide < kSignalFloor)
        return {};

    Correlation result;

    if (sums.peakMain < kSignalFloor || sums.peakSide < kSignalFloor || sums.ss <= 0.0 || sums.mm <= 0.0)
        result.value = 0.0;
    else
        result.value = sums.ms / std::sqrt (sums.ss * sums.mm);

    result.verdict = result.value >= kCopyCorrelation ? Verdict::copy : Verdict::distinct;
    return result;
}

void SidechainCopyDetector::prepare (double sampleRate) noexcept
{
    hold = static_cast<int64_t> (std::ceil (kHoldSeconds * std::max (sampleRate, 1.0)));
    reset();
}

void SidechainCopyDetector::reset() noexcept
{
    copy = decided = provisional = false;
    correlation = 0.0;
    clearCandidate();
}

bool SidechainCopyDetector::processBlock (const float* const* main, int mainChannels,
                                          const float* const* sidechain, int sidechainChannels, int numSamples) noexcept
{
    if (sidechainChannels < 1 || sidechain == nullptr)
    {
        if (copy)
        {
            copy = decided = provisional = false;
            clearCandidate();
        }
        return false;
    }

    const auto result = correlate (main, mainChannels, sidechain, sidechainChannels, numSamples);

    if (result.verdict == Verdict::noData)
        return usable();

    correlation = result.value;
    const bool copyNow = result.verdict == Verdict::copy;

    if (! decided)
    {
        if (! copyNow)
        {
            decided = true;
            provisional = false;
            clearCandidate();
            return usable();
        }

        provisional = result.value >= kExactCopyCorrelation;
    }

    if (copyNow == copy)
    {
        clearCandidate();
    }
    else
    {
        ++candidateBlocks;
        candidateSamples += numSamples;

        if (candidateBlocks >= kBlocksToFlip && candidateSamples >= hold)
        {
            copy = copyNow;
            decided = true;
            clearCandidate();
        }
    }

    return usable();
}
} // namespace Thudlantern
