/*
 * Runs each sample through two parallel forms of a peaking filter, one biquad at full gain and
 * four in series at a quarter of the decibels, and blends them by slope. ReferenceEngine drives
 * this: per sample the detector yields one gain in dB, shared by both main channels, and the blend
 * goes to a scratch buffer that the output stage reads after the loop. prepare has to come first,
 * since it sets the sample rate and the buffer size. Filter state carries over from block to
 * block, so samples must arrive in order.
 */
#pragma once

// The carve as a literal per-sample, per-channel use of the framework's peak
// filter: new coefficient objects' values for every filter of every channel at
// every sample. It is the yardstick for the engine's own carve, which must
// match it while doing a fraction of the work. Not shipped.

#include <juce_dsp/juce_dsp.h>

#include "Engine/CarveFrequency.h"
#include "Engine/DuckingEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Thudlantern::Reference
{
// How the cascade's coefficients are made: once per filter (the literal
// reading) or once per channel and copied into the four stages.
enum class CascadeDesign
{
    perFilter,
    // Two filter designs per sample and channel (full and quarter) instead of the five that
    // perFilter makes; the coefficient values are the same.
    perChannel
};

// Decibels to linear amplitude, so -20 dB gives 0.1; at -100 dB and below the result is exactly 0.
inline float gainFactorFromDb (float gainDb) { return gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f; }

class ReferenceCarve
{
public:
    explicit ReferenceCarve (CascadeDesign designIn = CascadeDesign::perFilter) : design (designIn) {}

    void prepare (double sampleRateIn, int maximumBlockSize)
    {
        juce::ignoreUnused (maximumBlockSize); // the filters keep no block-sized buffers
        sampleRate = sampleRateIn;

        for (auto& channel : channels)
        {
            // A gain factor of 1 makes numerator and denominator equal, so the filters start as a
            // pass-through. The second-order design is stored before the reset so that the state
            // is sized for it here, not at the first sample.
            for (auto* filter : channel.all())
            {
                *filter->coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sampleRate, 1000.0f, 1.0f, 1.0f);
                filter->reset();
            }

            channel.lastFull = channel.lastCascade = 0.0f;
        }
    }

    // slope is a fraction from 0 (full filter only) to 1 (cascade only); 0.4 mixes 0.6 of the full
    // filter with 0.4 of the cascade. Both paths run whatever the slope, which keeps their states
    // current. channelIndex must be 0 or 1, as the array access is unchecked.
    float processSample (int channelIndex, float x, float frequencyHz, float q, float gainDb, float slope)
    {
        using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
        auto& channel = channels[static_cast<size_t> (channelIndex)];

        *channel.full.coefficients = Maker::makePeakFilter (sampleRate, frequencyHz, q, gainFactorFromDb (gainDb));

        // Quartering decibels takes the fourth root of the factor: -12 dB becomes -3 dB, about
        // 0.708 per stage, and four stages multiply back to about 0.251 at the centre frequency.
        const float quarterFactor = gainFactorFromDb (0.25f * gainDb);

        if (design == CascadeDesign::perFilter)
        {
            for (auto& stage : channel.cascade)
                *stage.coefficients = Maker::makePeakFilter (sampleRate, frequencyHz, q, quarterFactor);
        }
        else
        {
            const auto quarter = Maker::makePeakFilter (sampleRate, frequencyHz, q, quarterFactor);
            for (auto& stage : channel.cascade)
                *stage.coefficients = quarter;
        }

        channel.lastFull = channel.full.processSample (x);

        float y = x;
        for (auto& stage : channel.cascade)
            y = stage.processSample (y);

        channel.lastCascade = y;
        return (1.0f - slope) * channel.lastFull + slope * channel.lastCascade;
    }

    // A NaN in a recursive filter feeds back into its state and persists, so looking at the last
    // outputs once per block is enough to find it. All five filters are cleared together to keep
    // both paths in step.
    void recoverIfNonFinite (int channelIndex)
    {
        auto& channel = channels[static_cast<size_t> (channelIndex)];

        if (! std::isfinite (channel.lastFull) || ! std::isfinite (channel.lastCascade))
        {
            for (auto* filter : channel.all())
                filter->reset();

            channel.lastFull = channel.lastCascade = 0.0f;
        }
    }

private:
    struct Channel
    {
        float lastFull = 0.0f;
        float lastCascade = 0.0f;
        juce::dsp::IIR::Filter<float> full;
        std::array<juce::dsp::IIR::Filter<float>, 4> cascade;

        std::array<juce::dsp::IIR::Filter<float>*, 5> all() { return { &full, &cascade[0], &cascade[1], &cascade[2], &cascade[3] }; }
    };

    CascadeDesign design;
    double sampleRate = 44100.0;
    std::array<Channel, 2> channels;
};

// The engine's block processing with the carve swapped for ReferenceCarve;
// monitor, detector and output stage are the engine's own classes, so only
// the carve differs between this and DuckingEngine.
class ReferenceEngine
{
public:
    explicit ReferenceEngine (CascadeDesign design = CascadeDesign::perFilter) : carve (design) {}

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
        // Only as many samples as the scratch buffers hold are carved: 600 samples with a capacity
        // of 512 give n = 512, and before prepare n is 0.
        const int n = std::min (capacity, numSamples);

        const bool usable = monitor.processBlock (io.mainIn, numMain, io.sidechain, numSide, numSamples);
        result.sidechainUsable = usable;

        detector.beginBlock ({ settings.attackMs, settings.releaseMs, settings.hpfHz, settings.lengthPercent });
        const float q = carveQ (settings.width);
        const float slope = settings.slopePercent / 100.0f;
        output.beginBlock ({ sampleRate, settings.carveFrequencyHz, q, settings.bypass || ! usable, settings.delta,
                             numSide >= 1 && ! monitor.isCopy() && ! settings.bypass && settings.hostPlaying });

        float largestDuck = 0.0f, sidechainPeak = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            // Stays at 1 without a usable sidechain; smoothGain still runs for every sample.
            float duck = 1.0f;
            if (usable)
            {
                float sum = 0.0f;
                for (int c = 0; c < numSide; ++c)
                {
                    sum += io.sidechain[c][i];
                    sidechainPeak = std::max (sidechainPeak, std::abs (io.sidechain[c][i]));
                }
                // The detector hears the channel average while sidechainPeak tracks single
                // channels: 0.5 and -0.5 average to 0 but peak at 0.5. usable must imply at least
                // one sidechain channel, or this divides by zero.
                duck = detector.step (sum / static_cast<float> (numSide));
            }

            largestDuck = std::max (largestDuck, duck);
            const float gainDb = detector.smoothGain (duck, settings.depthDb);

            for (int c = 0; c < numMain; ++c)
                wet[static_cast<size_t> (c)][static_cast<size_t> (i)] =
                    carve.processSample (c, io.mainIn[c][i], settings.carveFrequencyHz, q, gainDb, slope);
        }

        for (int c = 0; c < numMain; ++c)
            carve.recoverIfNonFinite (c);
        detector.endBlock();

        const float* wetChannels[] = { wet[0].data(), wet[1].data() };
        result.carveBandPeak = output.process (io, wetChannels, n);
        // An empty block never updates largestDuck from 0, so it reports 1, the same value as an
        // unusable sidechain.
        result.duckAmount = n > 0 ? largestDuck : 1.0f;
        result.sidechainPeak = usable ? sidechainPeak : 0.0f;
        return result;
    }

    float gainDb() const noexcept { return detector.gainDb(); }

private:
    double sampleRate = 44100.0;
    int capacity = 0;
    DuckDetector detector;
    ReferenceCarve carve;
    SidechainMonitor monitor;
    OutputStage output;
    std::array<std::vector<float>, 2> wet;
};
} // namespace Thudlantern::Reference
