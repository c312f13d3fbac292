#pragma once

// The carve as a literal per-sample, per-channel use of the framework's peak
// filter: new coefficient objects' values for every filter of every channel at
// every sample. In float it is the yardstick for the engine's cost; in double
// it is the framework's own account of what the carve should sound like. Not
// shipped.

#include <juce_dsp/juce_dsp.h>

#include "ReferenceEngine.h"

#include <array>
#include <cmath>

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

// Sample: float (the framework's filter as a plug-in would use it) or double.
template <typename Sample> class FrameworkCarve
{
public:
    explicit FrameworkCarve (CascadeDesign designIn = CascadeDesign::perFilter) : design (designIn) {}

    void prepare (double sampleRateIn, int maximumBlockSize)
    {
        juce::ignoreUnused (maximumBlockSize); // the filters keep no block-sized buffers
        sampleRate = sampleRateIn;

        for (auto& channel : channels)
        {
            for (auto* filter : channel.all())
            {
                *filter->coefficients = Maker::makePeakFilter (sampleRate, Sample (1000), Sample (1), Sample (1));
                filter->reset();
            }

            channel.lastFull = channel.lastCascade = 0;
        }
    }

    float processSample (int channelIndex, float x, float frequencyHz, float q, float gainDb, float slope)
    {
        auto& channel = channels[static_cast<size_t> (channelIndex)];

        *channel.full.coefficients = Maker::makePeakFilter (sampleRate, frequencyHz, q, gainFactorFromDb (gainDb));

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

        Sample y = x;
        for (auto& stage : channel.cascade)
            y = stage.processSample (y);

        channel.lastCascade = y;
        return static_cast<float> ((Sample (1) - Sample (slope)) * channel.lastFull + Sample (slope) * channel.lastCascade);
    }

    void recoverIfNonFinite (int channelIndex)
    {
        auto& channel = channels[static_cast<size_t> (channelIndex)];

        if (! std::isfinite (channel.lastFull) || ! std::isfinite (channel.lastCascade))
        {
            for (auto* filter : channel.all())
                filter->reset();

            channel.lastFull = channel.lastCascade = 0;
        }
    }

private:
    using Maker = juce::dsp::IIR::ArrayCoefficients<Sample>;

    struct Channel
    {
        Sample lastFull = 0;
        Sample lastCascade = 0;
        juce::dsp::IIR::Filter<Sample> full;
        std::array<juce::dsp::IIR::Filter<Sample>, 4> cascade;

        std::array<juce::dsp::IIR::Filter<Sample>*, 5> all() { return { &full, &cascade[0], &cascade[1], &cascade[2], &cascade[3] }; }
    };

    CascadeDesign design;
    double sampleRate = 44100.0;
    std::array<Channel, 2> channels;
};

using ReferenceCarve = FrameworkCarve<float>;
using ReferenceEngine = EngineWith<ReferenceCarve>;
} // namespace Thudlantern::Reference
