#include "Engine/DuckingEngine.h"

#include "Engine/CarveFrequency.h"
#include "Engine/StereoCarve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Thudlantern
{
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

    factorStorage.assign (2 * static_cast<size_t> (wetCapacity), 0.0f);
    fullFactors = factorStorage.data();
    quarterFactors = fullFactors + wetCapacity;
}

BlockResult DuckingEngine::process (const BlockIo& io, const BlockSettings& settings, SidechainTap* tap) noexcept
{
    BlockResult result;

    const int numMain = std::clamp (io.numMainChannels, 0, kMaxChannels);
    const int numSamples = std::max (io.numSamples, 0);
    const int numSidechain = io.sidechain != nullptr ? std::max (io.numSidechainChannels, 0) : 0;
    const int n = std::min (wetCapacity, numSamples);

    const bool usable = monitor.processBlock (io.mainIn, numMain, io.sidechain, numSidechain, numSamples, io.sidechainCleared);
    result.sidechainUsable = usable;

    detector.beginBlock ({ settings.attackMs, settings.releaseMs, settings.hpfHz, settings.lengthPercent });
    const float q = carveQ (settings.width);
    coefficients.setup (rate, settings.carveFrequencyHz, q);
    const float slope = settings.slopePercent / 100.0f;

    // An unusable sidechain fades to the dry bass rather than carving blindly.
    output.beginBlock ({ rate, settings.carveFrequencyHz, q, settings.bypass || ! usable, settings.delta,
                         numSidechain >= 1 && ! monitor.isCopy() && ! settings.bypass && settings.hostPlaying });

    detectBlock (io, n, numSidechain, usable, settings.depthDb, tap, result);

    switch (numMain)
    {
#if THUDLANTERN_HAS_SSE
        case 2:  carveStereo (io, n, slope, tap); break;
#else
        case 2:  carveChannels<2> (io, n, slope, tap); break;
#endif
        case 1:  carveChannels<1> (io, n, slope, tap); break;
        default: carveChannels<0> (io, n, slope, tap); break;
    }

    for (int c = 0; c < numMain; ++c)
        carve[static_cast<size_t> (c)].recoverIfNonFinite();

    detector.endBlock();

    result.carveBandPeak = output.process (io, wet.data(), n);
    return result;
}

void DuckingEngine::detectBlock (const BlockIo& io, int numSamples, int numSidechain, bool usable, float depthDb,
                                 SidechainTap* tap, BlockResult& result) noexcept
{
    float largestDuck = 0.0f;
    float sidechainPeak = 0.0f;
    float previousGainDb = std::numeric_limits<float>::quiet_NaN();
    float previousFull = 1.0f, previousQuarter = 1.0f;

    // Detector: S and the smoothed carve gain for every sample.
    for (int i = 0; i < numSamples; ++i)
    {
        float duck = 1.0f;

        if (usable)
        {
            float sum = 0.0f;
            for (int c = 0; c < numSidechain; ++c)
            {
                const float v = io.sidechain[c][i];
                sum += v;
                sidechainPeak = std::max (sidechainPeak, std::abs (v)); // a NaN sample never wins
            }

            duck = detector.step (sum / static_cast<float> (numSidechain), tap);
        }

        largestDuck = std::max (largestDuck, duck);
        const float gainDb = detector.smoothGain (duck, depthDb);

        // Gain factors: nothing depends on them until the filter pass, so the
        // power function overlaps the detector instead of stalling the filters.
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

    if (numSamples > 0)
        result.duckAmount = largestDuck;
    else
        result.duckAmount = usable ? std::min (std::max (detector.envelope(), 0.0f), 1.0f) : 1.0f;

    result.sidechainPeak = usable ? sidechainPeak : 0.0f;
}

#if THUDLANTERN_HAS_SSE
void DuckingEngine::carveStereo (const BlockIo& io, int numSamples, float slope, SidechainTap* tap) noexcept
{
    auto& left = carve[0];
    auto& right = carve[1];
    StereoCarve kernel;
    kernel.load (left, right);
    kernel.setSlope (slope);
    kernel.setCoefficients (coefficients.lanes());

    for (int i = 0; i < numSamples; ++i)
    {
        if (coefficients.updateFactors (fullFactors[i], quarterFactors[i]))
            kernel.setCoefficients (coefficients.lanes());

        const float xLeft = io.mainIn[0][i];
        const float xRight = io.mainIn[1][i];
        float wetLeft, wetRight;

        if (! coefficients.isUnity())
        {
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
            kernel.store (left, right);
            wetLeft = left.process (xLeft, coefficients.full(), coefficients.quarter(), slope, true);
            wetRight = right.process (xRight, coefficients.full(), coefficients.quarter(), slope, true);
            kernel.load (left, right);
        }

        wet[0][i] = wetLeft;
        wet[1][i] = wetRight;

        if (tap != nullptr)
            tap->bassSample ((xLeft + xRight) / 2.0f);
    }

    kernel.store (left, right);
}
#endif

template <int NumChannels>
void DuckingEngine::carveChannels (const BlockIo& io, int numSamples, float slope, SidechainTap* tap) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        coefficients.updateFactors (fullFactors[i], quarterFactors[i]);

        if constexpr (NumChannels > 0)
        {
            const auto full = coefficients.full();
            const auto quarter = coefficients.quarter();
            const bool unity = coefficients.isUnity();
            float drySum = 0.0f;

            for (int c = 0; c < NumChannels; ++c)
            {
                const float x = io.mainIn[c][i];
                drySum += x;
                wet[static_cast<size_t> (c)][i] = carve[static_cast<size_t> (c)].process (x, full, quarter, slope, unity);
            }

            if (tap != nullptr)
                tap->bassSample (drySum / static_cast<float> (NumChannels));
        }
        else if (tap != nullptr)
        {
            tap->bassSample (0.0f);
        }
    }
}
} // namespace Thudlantern
