#include "Engine/SidechainCopyDetector.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr int kBlocksToFlip = 3;
constexpr double kHoldSeconds = 0.1;

struct Sums
{
    double ss = 0.0, ms = 0.0, mm = 0.0;
    float peakMain = 0.0f, peakSide = 0.0f;

    void add (float m, float s) noexcept
    {
        ss += static_cast<double> (s) * s;
        ms += static_cast<double> (m) * s;
        mm += static_cast<double> (m) * m;
        peakMain = std::max (peakMain, std::abs (m));
        peakSide = std::max (peakSide, std::abs (s));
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
            for (int i = 0; i < numSamples; ++i)
                sums.add (main[c][i], sidechain[c][i]);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            sums.add (channelMean (main, mainChannels, i), channelMean (sidechain, sidechainChannels, i));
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
