#pragma once

// The carve worked out in double precision from the textbook formulas: the
// usual bilinear peak filter designed per sample and run in plain transposed
// direct form II, with the same gain factors the engine uses. Its own
// rounding is some eight orders of magnitude below a float's, so whatever the
// engine's carve differs from it by is the engine's error. Not shipped.

#include "Engine/PeakCoefficients.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Thudlantern::Reference
{
class ExactCarve
{
public:
    void prepare (double sampleRateIn, int maximumBlockSize)
    {
        (void) maximumBlockSize;
        sampleRate = sampleRateIn;
        for (auto& channel : channels)
            channel = {};
    }

    float processSample (int channelIndex, float x, float frequencyHz, float q, float gainDb, float slope)
    {
        auto& channel = channels[static_cast<size_t> (channelIndex)];
        const auto full = design (frequencyHz, q, peakGainFactor (gainDb));
        const auto quarter = design (frequencyHz, q, peakGainFactor (0.25f * gainDb));

        channel.lastFull = channel.full.process (x, full);
        double y = x;
        for (auto& stage : channel.cascade)
            y = stage.process (y, quarter);
        channel.lastCascade = y;

        const double s = slope;
        return static_cast<float> ((1.0 - s) * channel.lastFull + s * channel.lastCascade);
    }

    void recoverIfNonFinite (int channelIndex)
    {
        auto& channel = channels[static_cast<size_t> (channelIndex)];
        if (! std::isfinite (channel.lastFull) || ! std::isfinite (channel.lastCascade))
            channel = {};
    }

private:
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };

    struct Section
    {
        double s1 = 0.0, s2 = 0.0;

        double process (double x, const Coefficients& c)
        {
            const double y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };

    struct Channel
    {
        double lastFull = 0.0, lastCascade = 0.0;
        Section full;
        std::array<Section, 4> cascade;
    };

    Coefficients design (float frequencyHz, float q, float gainFactor) const
    {
        const double a = std::sqrt (std::max (1.0e-15, static_cast<double> (gainFactor)));
        const double omega = 6.283185307179586476925286766559 * std::max (static_cast<double> (frequencyHz), 2.0) / sampleRate;
        const double alpha = std::sin (omega) / (2.0 * static_cast<double> (q));
        const double c = -2.0 * std::cos (omega);
        const double a0 = 1.0 + alpha / a;
        return { (1.0 + alpha * a) / a0, c / a0, (1.0 - alpha * a) / a0, c / a0, (1.0 - alpha / a) / a0 };
    }

    double sampleRate = 44100.0;
    std::array<Channel, 2> channels;
};
} // namespace Thudlantern::Reference
