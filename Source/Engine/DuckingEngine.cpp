#include "Engine/DuckingEngine.h"

#include "Engine/CarveFrequency.h"
#include "Engine/Simd.h"
#include "Engine/StereoCarve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Thudlantern
{
namespace
{
// Mean of the sidechain channels at samples [i, i + V::kLanes) into `means`,
// raising `peak` by their magnitudes (a NaN sample never wins).
template <typename V> void storeSidechainMean (const float* const* sidechain, int numSidechain, int i, float* means, V& peak) noexcept
{
    V sum (0.0f);
    for (int c = 0; c < numSidechain; ++c)
    {
        const V v = V::load (sidechain[c] + i);
        sum = sum + v;
        peak = raisePeak (peak, v);
    }
    // Halving by a multiplication gives the very same float and keeps a division off the path.
    (numSidechain == 2 ? sum * V (0.5f) : sum / V (static_cast<float> (numSidechain))).store (means + i);
}
} // namespace

#if THUDLANTERN_HAS_SSE
namespace
{
bool allUnity (const float* fullFactors, const float* quarterFactors, int numSamples) noexcept
{
    bool unity = true;
    for (int i = 0; i < numSamples; ++i)
        unity &= (fullFactors[i] == 1.0f) & (quarterFactors[i] == 1.0f);
    return unity;
}
} // namespace
#endif

DuckingEngine::DuckingEngine() noexcept
{
    for (auto& channel : carve)
        channel.reset();
}

void DuckingEngine::prepare (double sampleRate, int maximumBlockSize, bool bypassOn, bool deltaOn)
{
    rate = sampleRate;
    detector.prepare (rate);

    for (auto& channel : carve)
        channel.reset();

    monitor.prepare (rate);
    output.prepare (rate, bypassOn, deltaOn);

    wetCapacity = std::max (maximumBlockSize, 0);
    wetStorage.assign (static_cast<size_t> (kMaxChannels) * static_cast<size_t> (wetCapacity), 0.0f);

    for (size_t c = 0; c < wet.size(); ++c)
        wet[c] = wetStorage.data() + c * static_cast<size_t> (wetCapacity);

    blockStorage.assign (7 * static_cast<size_t> (wetCapacity), 0.0f);
    gainsDb = blockStorage.data();
    fullFactors = gainsDb + wetCapacity;
    quarterFactors = fullFactors + wetCapacity;
    sidechainMeans = quarterFactors + wetCapacity;
    analyserSidechain = sidechainMeans + wetCapacity;
    calibratorFeed = analyserSidechain + wetCapacity;
    bassMeans = calibratorFeed + wetCapacity;
}

BlockResult DuckingEngine::process (const BlockIo& io, const BlockSettings& settings, SidechainTap* tap) noexcept
{
    BlockResult result;

    const int numMain = std::clamp (io.numMainChannels, 0, kMaxChannels);
    const int numSamples = std::max (io.numSamples, 0);
    const int numSidechain = io.sidechain != nullptr ? std::max (io.numSidechainChannels, 0) : 0;
    const int n = std::min (wetCapacity, numSamples);

    const bool usable = monitor.processBlock (io.mainIn, numMain, io.sidechain, numSidechain, numSamples);
    result.sidechainUsable = usable;

    detector.beginBlock ({ settings.attackMs, settings.releaseMs, settings.hpfHz, settings.lengthPercent });
    const float q = carveQ (settings.width);
    coefficients.setup (rate, settings.carveFrequencyHz, q);
    const float slope = settings.slopePercent / 100.0f;

    // An unusable sidechain fades to the dry bass rather than carving blindly.
    output.beginBlock ({ rate, settings.carveFrequencyHz, q, settings.bypass || ! usable, settings.delta,
                         numSidechain >= 1 && ! monitor.isCopy() && ! settings.bypass && settings.hostPlaying });

    detectBlock (io, n, numSidechain, usable, settings.depthDb, result);
    computeGainFactors (n);

    switch (numMain)
    {
#if THUDLANTERN_HAS_SSE
        case 2: carveStereo (io, n, slope); break;
#else
        case 2: carveChannels<2> (io, n, slope); break;
#endif
        case 1: carveChannels<1> (io, n, slope); break;
        default: carveChannels<0> (io, n, slope); break;
    }

    for (int c = 0; c < numMain; ++c)
        carve[static_cast<size_t> (c)].recoverIfNonFinite();

    detector.endBlock();

    // Before the output: an in-place host's input is gone once the output is written.
    if (tap != nullptr)
        feedAnalysers (io, n, numMain, usable, *tap);

    result.carveBandPeak = output.process (io, wet.data(), n);
    return result;
}

void DuckingEngine::feedAnalysers (const BlockIo& io, int numSamples, int numMain, bool usable, SidechainTap& tap) noexcept
{
    if (usable)
    {
        DuckDetector::analyserSamples (sidechainMeans, numSamples, analyserSidechain);
        tap.calibratorBlock (analyserSidechain, calibratorFeed, numSamples);
        tap.kickBlock (analyserSidechain, numSamples);
    }

    int i = 0;
    if (numMain == 2)
    {
        const float* left = io.mainIn[0];
        const float* right = io.mainIn[1];
#if THUDLANTERN_HAS_SSE
        for (; i + 4 <= numSamples; i += 4)
            finiteOrZero ((Float4::load (left + i) + Float4::load (right + i)) * Float4 (0.5f)).store (bassMeans + i);
#endif
        // Halving by a multiplication gives the very same float as a division by 2.
        for (; i < numSamples; ++i)
            bassMeans[i] = finiteOrSilence ((left[i] + right[i]) * 0.5f);
    }
    else if (numMain == 1)
    {
        for (; i < numSamples; ++i)
            bassMeans[i] = finiteOrSilence (io.mainIn[0][i]);
    }
    else
    {
        std::fill (bassMeans, bassMeans + numSamples, 0.0f);
    }

    tap.bassBlock (bassMeans, numSamples);
}

void DuckingEngine::detectBlock (const BlockIo& io, int numSamples, int numSidechain, bool usable, float depthDb,
                                 BlockResult& result) noexcept
{
    float largestDuck = 0.0f;
    float sidechainPeak = 0.0f;

    if (usable)
    {
        // The sidechain means and peak ahead of the detector, four samples at
        // a time: the detector loop is a chain of dependent steps, and a loop
        // over the channels inside it only lengthens it.
        int i = 0;
#if THUDLANTERN_HAS_SSE
        Float4 peaks (0.0f);
        for (; i + 4 <= numSamples; i += 4)
            storeSidechainMean (io.sidechain, numSidechain, i, sidechainMeans, peaks);
        sidechainPeak = largestLane (peaks);
#endif
        Float1 peak (sidechainPeak);
        for (; i < numSamples; ++i)
            storeSidechainMean (io.sidechain, numSidechain, i, sidechainMeans, peak);
        sidechainPeak = largestLane (peak);

        const float* means = sidechainMeans;
        auto sidechainMean = [means] (int k) noexcept { return means[k]; };

        detector.stepBlock (numSamples, depthDb, sidechainMean,
                            [&] (int i, float duck, float gainDb, float feed) noexcept
                            {
                                largestDuck = std::max (largestDuck, duck);
                                gainsDb[i] = gainDb;
                                calibratorFeed[i] = feed;
                            });
    }
    else
    {
        // No detector: the gain glides towards the full depth (S = 1).
        largestDuck = 1.0f;
        for (int i = 0; i < numSamples; ++i)
            gainsDb[i] = detector.smoothGain (1.0f, depthDb);
    }

    if (numSamples > 0)
        result.duckAmount = largestDuck;
    else
        result.duckAmount = usable ? std::min (std::max (detector.envelope(), 0.0f), 1.0f) : 1.0f;

    result.sidechainPeak = usable ? sidechainPeak : 0.0f;
}

void DuckingEngine::computeGainFactors (int numSamples) noexcept
{
    if (! exactGainFactors)
    {
        fastPeakGainFactors (gainsDb, numSamples, fullFactors, quarterFactors);
        return;
    }

    float previousGainDb = std::numeric_limits<float>::quiet_NaN();
    float previousFull = 1.0f, previousQuarter = 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float gainDb = gainsDb[i];

        if (previousGainDb == gainDb)
        {
            fullFactors[i] = previousFull;
            quarterFactors[i] = previousQuarter;
        }
        else
        {
            previousGainDb = gainDb;
            previousFull = fullFactors[i] = peakGainFactor (gainDb);
            previousQuarter = quarterFactors[i] = peakGainFactor (0.25f * gainDb);
        }
    }
}

#if THUDLANTERN_HAS_SSE
void DuckingEngine::carveStereo (const BlockIo& io, int numSamples, float slope) noexcept
{
    auto& left = carve[0];
    auto& right = carve[1];
    StereoCarve kernel;
    kernel.load (left, right);
    kernel.setSlope (slope);

    const float* inLeft = io.mainIn[0];
    const float* inRight = io.mainIn[1];
    float* wetLeft = wet[0];
    float* wetRight = wet[1];

    // The coefficients of a run of samples are designed before the run is
    // filtered: their square roots and divisions then no longer wait in
    // front of every sample's filter step.
    CarveCoefficientCache::Run run;

    for (int start = 0; start < numSamples; start += CarveCoefficientCache::Run::kMaxSamples)
    {
        const int length = std::min (CarveCoefficientCache::Run::kMaxSamples, numSamples - start);

        // The carve at rest: unity bells on silent filters pass the dry bass
        // bit for bit, which is all the per-sample path below would do.
        if (coefficients.holdsUnityDesign() && allUnity (fullFactors + start, quarterFactors + start, length) && kernel.bothAtRest())
        {
            std::copy (inLeft + start, inLeft + start + length, wetLeft + start);
            std::copy (inRight + start, inRight + start + length, wetRight + start);
            kernel.passThrough (inLeft[start + length - 1], inRight[start + length - 1]);
            continue;
        }

        const bool anyUnity = coefficients.designRun (fullFactors + start, quarterFactors + start, length, run);

        // While the gain moves, no sample is at unity and the loop is nothing
        // but the filters. A call or a rare branch in it would cost registers,
        // and the filter state would be parked in memory between samples.
        if (! anyUnity)
        {
            kernel.processRun (run.samples, inLeft + start, inRight + start, wetLeft + start, wetRight + start, length);
        }
        else
        {
            for (int i = start; i < start + length; ++i)
                carveAroundUnity (kernel, run.samples[i - start], inLeft[i], inRight[i], wetLeft[i], wetRight[i], slope);
        }
    }

    kernel.store (left, right);
}

void DuckingEngine::carveAroundUnity (StereoCarve& kernel, const CarveCoefficientCache::Run::Sample& designed, float xLeft, float xRight,
                                      float& wetLeft, float& wetRight, float slope) noexcept
{
    if (! designed.unity)
    {
        kernel.setCoefficients (designed);
        kernel.process (xLeft, xRight, wetLeft, wetRight);
    }
    else if (kernel.bothAtRest())
    {
        wetLeft = xLeft;
        wetRight = xRight;
        kernel.passThrough (xLeft, xRight);
    }
    else
    {
        // A unity bell still ringing out: rare enough to run per channel.
        const auto full = CarveCoefficientCache::lane (designed, CarveCoefficientCache::kFullLane);
        const auto quarter = CarveCoefficientCache::lane (designed, CarveCoefficientCache::kQuarterLane);
        kernel.store (carve[0], carve[1]);
        wetLeft = carve[0].process (xLeft, full, quarter, slope, true);
        wetRight = carve[1].process (xRight, full, quarter, slope, true);
        kernel.load (carve[0], carve[1]);
    }
}
#endif

template <int NumChannels> void DuckingEngine::carveChannels (const BlockIo& io, int numSamples, float slope) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        coefficients.updateFactors (fullFactors[i], quarterFactors[i]);
        const auto full = coefficients.full();
        const auto quarter = coefficients.quarter();
        const bool unity = coefficients.isUnity();

        for (int c = 0; c < NumChannels; ++c)
            wet[static_cast<size_t> (c)][i] = carve[static_cast<size_t> (c)].process (io.mainIn[c][i], full, quarter, slope, unity);
    }
}
} // namespace Thudlantern
