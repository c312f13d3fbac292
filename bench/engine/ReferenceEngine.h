/*
 * Runs a block through sidechain check, detector, per-sample carve and output stage, with the
 * carve supplied as a template argument. The detector turns the averaged sidechain into one gain
 * per sample, the carve filters the main input with it into the wet buffers, and the output stage
 * gets those along with the original block. prepare must come before process, because it sizes the
 * wet buffers and sets the capacity that limits each block.
 */
#pragma once

// The engine's block processing with its carve swapped for a reference carve
// (ReferenceCarve.h, ExactCarve.h); monitor, detector and output stage are
// the engine's own classes, so only the carve differs between this and
// DuckingEngine. Not shipped.

#include "Engine/CarveFrequency.h"
#include "Engine/DuckingEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace Thudlantern::Reference
{
// Carve: prepare (rate, block size), processSample (channel, x, frequency, Q,
// gainDb, slope) → wet sample, recoverIfNonFinite (channel).
template <typename Carve> class EngineWith
{
public:
    template <typename... CarveArguments>
    explicit EngineWith (CarveArguments&&... arguments) : carve (std::forward<CarveArguments> (arguments)...)
    {
    }

    // All allocation happens here. A negative block size counts as 0, and with a capacity of 0
    // process carves no samples.
    void prepare (double sampleRateIn, int maximumBlockSize, bool bypassOn, bool deltaOn)
    {
        sampleRate = sampleRateIn;
        detector.prepare (sampleRate);
        carve.prepare (sampleRate, maximumBlockSize);
        monitor.prepare (sampleRate);
        output.prepare (sampleRate, bypassOn, deltaOn);
        capacity = std::max (maximumBlockSize, 0);
        for (auto& channel : wet)
            channel.assign (static_cast<size_t> (capacity), 0.0f);
    }

    BlockResult process (const BlockIo& io, const BlockSettings& settings)
    {
        BlockResult result;
        const int numMain = std::clamp (io.numMainChannels, 0, 2);
        const int numSamples = std::max (io.numSamples, 0);
        const int numSide = io.sidechain != nullptr ? std::max (io.numSidechainChannels, 0) : 0;
        // Keeps writes inside the wet buffers: with a capacity of 512, a block of 600 has 512
        // samples carved, while the monitor is still given all 600.
        const int n = std::min (capacity, numSamples);

        const bool usable = monitor.processBlock (io.mainIn, numMain, io.sidechain, numSide, numSamples);
        result.sidechainUsable = usable;

        detector.beginBlock ({ settings.attackMs, settings.releaseMs, settings.hpfHz, settings.lengthPercent });
        const float q = carveQ (settings.width);
        const float slope = settings.slopePercent / 100.0f;
        // Has to follow monitor.processBlock, as it uses that call's verdict; an unusable
        // sidechain is handed on as bypass.
        output.beginBlock ({ sampleRate, settings.carveFrequencyHz, q, settings.bypass || ! usable, settings.delta,
                             numSide >= 1 && ! monitor.isCopy() && ! settings.bypass && settings.hostPlaying });

        float largestDuck = 0.0f, sidechainPeak = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            // Without a usable sidechain duck stays at 1 and step is skipped, but smoothGain still
            // runs for each sample.
            float duck = 1.0f;
            if (usable)
            {
                float sum = 0.0f;
                for (int c = 0; c < numSide; ++c)
                {
                    sum += io.sidechain[c][i];
                    // The peak is taken per channel before averaging: 0.8 and -0.8 average to 0
                    // but still report 0.8.
                    sidechainPeak = std::max (sidechainPeak, std::abs (io.sidechain[c][i]));
                }
                duck = detector.step (sum / static_cast<float> (numSide));
            }

            largestDuck = std::max (largestDuck, duck);
            const float gainDb = detector.smoothGain (duck, settings.depthDb);

            for (int c = 0; c < numMain; ++c)
                wet[static_cast<size_t> (c)][static_cast<size_t> (i)] =
                    carve.processSample (c, io.mainIn[c][i], settings.carveFrequencyHz, q, gainDb, slope);
        }

        // Once per block is enough to catch a non-finite filter state, because recursive filters
        // carry it on to the last sample.
        for (int c = 0; c < numMain; ++c)
            carve.recoverIfNonFinite (c);
        detector.endBlock();

        const float* wetChannels[] = { wet[0].data(), wet[1].data() };
        result.carveBandPeak = output.process (io, wetChannels, n);
        result.duckAmount = n > 0 ? largestDuck : 1.0f;
        result.sidechainPeak = usable ? sidechainPeak : 0.0f;
        return result;
    }

    float gainDb() const noexcept { return detector.gainDb(); }

private:
    double sampleRate = 44100.0;
    int capacity = 0;
    DuckDetector detector;
    Carve carve;
    SidechainMonitor monitor;
    OutputStage output;
    std::array<std::vector<float>, 2> wet;
};
} // namespace Thudlantern::Reference
