#pragma once

// Deterministic bass and kick material for the carve benchmarks and the
// framework comparison: a two-note bass line with a little noise, and a
// pitch-swept kick on the sidechain every 500 ms.

#include <cmath>
#include <cstdint>
#include <vector>

namespace Thudlantern::Synthetic
{
struct StereoSignal
{
    std::vector<float> left, right;

    int size() const noexcept { return static_cast<int> (left.size()); }
};

struct Mix
{
    StereoSignal bass;
    StereoSignal kick;
};

inline Mix makeBassAndKick (double sampleRate, double seconds, double kickPeriodSeconds = 0.5)
{
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    const auto numSamples = static_cast<size_t> (std::llround (sampleRate * seconds));
    const auto period = static_cast<size_t> (std::llround (sampleRate * kickPeriodSeconds));

    Mix mix;
    for (auto* channel : { &mix.bass.left, &mix.bass.right, &mix.kick.left, &mix.kick.right })
        channel->resize (numSamples);

    uint32_t noise = 0x12345678u;
    double bassPhase = 0.0;
    double kickPhase = 0.0;

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Bass alternates between C2 and G1 every two kicks.
        const double bassHz = ((i / (2 * period)) % 2 == 0) ? 65.406 : 48.999;
        bassPhase += kTwoPi * bassHz / sampleRate;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (static_cast<double> (noise >> 8) / 16777216.0 - 0.5) * 0.002;
        const double bass = 0.45 * std::sin (bassPhase) + 0.15 * std::sin (2.0 * bassPhase + 0.3);
        mix.bass.left[i] = static_cast<float> (bass + hiss);
        mix.bass.right[i] = static_cast<float> (0.9 * bass - hiss);

        const double t = static_cast<double> (i % period) / sampleRate;
        if (i % period == 0)
            kickPhase = 0.0;

        const double kickHz = 55.0 + 95.0 * std::exp (-t / 0.03);
        kickPhase += kTwoPi * kickHz / sampleRate;
        const double kick = t < 0.35 ? 0.8 * std::exp (-t / 0.09) * std::sin (kickPhase) : 0.0;
        mix.kick.left[i] = static_cast<float> (kick);
        mix.kick.right[i] = static_cast<float> (0.98 * kick);
    }

    return mix;
}
} // namespace Thudlantern::Synthetic
