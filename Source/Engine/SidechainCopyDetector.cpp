#include "Engine/SidechainCopyDetector.h"

#include "Engine/Simd.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr int kBlocksToFlip = 3;
constexpr double kHoldSeconds = 0.1;

// Correlation sums of sample pairs (m, s), kept separately for the samples at
// even and at odd positions: two add chains of half the length each, and
// identical signals still give identical sums, so an exact copy still
// correlates at exactly 1.
struct PairedSums
{
    double ss[2] {}, ms[2] {}, mm[2] {};
    float peakMain = 0.0f, peakSide = 0.0f;

    // `position` counts from the start of the block, so a block fed in
    // pieces must cut them at even positions.
    void add (int position, float m, float s) noexcept
    {
        const auto lane = static_cast<size_t> (position & 1);
        ss[lane] += static_cast<double> (s) * s;
        ms[lane] += static_cast<double> (m) * s;
        mm[lane] += static_cast<double> (m) * m;
        peakMain = std::max (peakMain, std::abs (m)); // a NaN sample never wins
        peakSide = std::max (peakSide, std::abs (s));
    }

    void accumulate (const float* m, const float* s, int numSamples) noexcept
    {
        int i = 0;
#if THUDLANTERN_HAS_SSE
        i = accumulateFours (m, s, numSamples);
#endif
        for (; i < numSamples; ++i)
            add (i, m[i], s[i]);
    }

#if THUDLANTERN_HAS_SSE
    // Whole groups of four samples; returns how many samples it took. The
    // two double lanes are the even and the odd sums, added to in the same
    // order as add() does, so the result is the scalar one.
    int accumulateFours (const float* m, const float* s, int numSamples) noexcept
    {
        __m128d ssLanes = _mm_loadu_pd (ss), msLanes = _mm_loadu_pd (ms), mmLanes = _mm_loadu_pd (mm);
        __m128 mainPeaks = _mm_set1_ps (peakMain), sidePeaks = _mm_set1_ps (peakSide);

        auto addPair = [&] (__m128d mPair, __m128d sPair) noexcept
        {
            ssLanes = _mm_add_pd (ssLanes, _mm_mul_pd (sPair, sPair));
            msLanes = _mm_add_pd (msLanes, _mm_mul_pd (mPair, sPair));
            mmLanes = _mm_add_pd (mmLanes, _mm_mul_pd (mPair, mPair));
        };

        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128 m4 = _mm_loadu_ps (m + i);
            const __m128 s4 = _mm_loadu_ps (s + i);
            mainPeaks = _mm_max_ps (absLanes (m4), mainPeaks);
            sidePeaks = _mm_max_ps (absLanes (s4), sidePeaks);
            addPair (_mm_cvtps_pd (m4), _mm_cvtps_pd (s4));
            addPair (_mm_cvtps_pd (_mm_movehl_ps (m4, m4)), _mm_cvtps_pd (_mm_movehl_ps (s4, s4)));
        }

        _mm_storeu_pd (ss, ssLanes);
        _mm_storeu_pd (ms, msLanes);
        _mm_storeu_pd (mm, mmLanes);
        peakMain = largestLane (mainPeaks);
        peakSide = largestLane (sidePeaks);
        return i;
    }
#endif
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

    double ss = 0.0, ms = 0.0, mm = 0.0;
    float peakMain = 0.0f, peakSide = 0.0f;

    auto addUp = [&] (const PairedSums& sums) noexcept
    {
        ss += sums.ss[0] + sums.ss[1];
        ms += sums.ms[0] + sums.ms[1];
        mm += sums.mm[0] + sums.mm[1];
        peakMain = std::max (peakMain, sums.peakMain);
        peakSide = std::max (peakSide, sums.peakSide);
    };

    if (mainChannels == sidechainChannels)
    {
        for (int c = 0; c < mainChannels; ++c)
        {
            PairedSums sums;
            sums.accumulate (main[c], sidechain[c], numSamples);
            addUp (sums);
        }
    }
    else
    {
        // The channel means go through a small buffer in pieces of even
        // length, so every sample keeps its place among the even or odd sums.
        constexpr int kPiece = 64;
        float mainMeans[kPiece], sideMeans[kPiece];
        PairedSums sums;

        for (int start = 0; start < numSamples; start += kPiece)
        {
            const int length = std::min (kPiece, numSamples - start);
            for (int i = 0; i < length; ++i)
            {
                mainMeans[i] = channelMean (main, mainChannels, start + i);
                sideMeans[i] = channelMean (sidechain, sidechainChannels, start + i);
            }
            sums.accumulate (mainMeans, sideMeans, length);
        }
        addUp (sums);
    }

    if (peakMain < kSignalFloor && peakSide < kSignalFloor)
        return {};

    Correlation result;

    if (peakMain < kSignalFloor || peakSide < kSignalFloor || ss <= 0.0 || mm <= 0.0)
        result.value = 0.0;
    else
        result.value = ms / std::sqrt (ss * mm);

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
