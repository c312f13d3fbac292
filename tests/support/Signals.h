#pragma once

// Deterministic test material: pure and gliding tones and synthesised kicks. Header-only; shared
// by the tests and the benchmarks.

#include <cmath>
#include <cstdint>
#include <vector>

namespace Thudlantern::Synthetic
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

inline double midiToHz (double midiNote) { return 440.0 * std::exp2 ((midiNote - 69.0) / 12.0); }

inline std::vector<float> tone (double frequency, double seconds, double sampleRate, double amplitude = 0.5)
{
    std::vector<float> x (static_cast<size_t> (seconds * sampleRate));

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float> (amplitude * std::sin (kTwoPi * frequency * static_cast<double> (i) / sampleRate));

    return x;
}

// Pitch moving exponentially at centsPerSecond from startHz.
inline std::vector<float> glide (double startHz, double centsPerSecond, double seconds, double sampleRate, double amplitude = 0.5)
{
    std::vector<float> x (static_cast<size_t> (seconds * sampleRate));
    const double rate = centsPerSecond / 1200.0 * std::log (2.0); // d ln f / dt
    double phase = 0.0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        x[i] = static_cast<float> (amplitude * std::sin (phase));
        phase += kTwoPi * startHz * std::exp (rate * t) / sampleRate;
    }

    return x;
}

struct KickShape
{
    double rootHz = 55.0;      // pitch of the tail
    double sweepRatio = 3.0;   // start pitch over the root
    double sweepMs = 20.0;     // time constant of the pitch drop
    double decayMs = 350.0;    // time constant of the amplitude
    double clickLevel = 0.4;   // noise burst over the first 4 ms
    double noiseLevel = 0.002; // white noise throughout
    double level = 0.8;
};

// A drum-machine style kick: a sine whose pitch drops from sweepRatio x root to the root, under a
// decaying envelope, with a click at the start and a little noise, all deterministic.
inline std::vector<float> kick (const KickShape& shape, double seconds, double sampleRate)
{
    std::vector<float> x (static_cast<size_t> (seconds * sampleRate));
    const double tau = shape.sweepMs / 1000.0;
    const double decay = shape.decayMs / 1000.0;
    uint32_t state = 0x12345678u;

    auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double> (state >> 8) / 8388608.0 - 1.0; // -1 to 1
    };

    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        // Integral of root * (1 + (ratio - 1) exp(-t / tau)).
        const double cycles = shape.rootHz * (t + (shape.sweepRatio - 1.0) * tau * (1.0 - std::exp (-t / tau)));
        double y = shape.level * std::exp (-t / decay) * std::sin (kTwoPi * cycles);

        if (t < 0.004)
            y += shape.clickLevel * noise() * (1.0 - t / 0.004);

        y += shape.noiseLevel * noise();
        x[i] = static_cast<float> (y);
    }

    return x;
}

// A bass at 73.4 Hz under a 55 Hz kick every half second, at 48 kHz: samples first … first + count
// of it into a block whose channels 0 and 1 take the bass and 2 and 3 the kick (any type with
// setSample, such as juce::AudioBuffer<float>). What the window benchmark and the window's picture
// tests play.
template <typename Block> void bassUnderKicks (Block& block, long first, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float t = (float) (first + i) / 48000.0f, phase = std::fmod (t, 0.5f);
        const float kick = phase < 0.12f ? std::sin (6.2831853f * 55.0f * t) * std::exp (-8 * phase) : 0.0f;
        const float bass = 0.3f * std::sin (6.2831853f * 73.4f * t);
        block.setSample (0, i, bass);
        block.setSample (1, i, bass);
        block.setSample (2, i, kick);
        block.setSample (3, i, kick);
    }
}
} // namespace Thudlantern::Synthetic
