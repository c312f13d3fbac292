#pragma once

// Deterministic gradient noise for the procedural artwork. Same seed, same picture, on every
// machine: only integer hashing and float arithmetic, no library random generator.

#include <cmath>
#include <cstdint>

namespace Art
{
class Noise
{
public:
    explicit Noise (uint32_t seedToUse) : seed (seedToUse) {}

    // Smooth noise in about -1..1, one feature per unit.
    float operator() (float x, float y) const
    {
        const float fx = std::floor (x), fy = std::floor (y);
        const int ix = (int) fx, iy = (int) fy;
        const float dx = x - fx, dy = y - fy;
        const float u = fade (dx), v = fade (dy);
        const float a = grad (ix, iy, dx, dy), b = grad (ix + 1, iy, dx - 1.0f, dy);
        const float c = grad (ix, iy + 1, dx, dy - 1.0f), d = grad (ix + 1, iy + 1, dx - 1.0f, dy - 1.0f);
        return 1.4f * lerp (lerp (a, b, u), lerp (c, d, u), v);
    }

    // Sum of octaves, each twice the frequency and `gain` the amplitude of the one before.
    float fbm (float x, float y, int octaves, float gain = 0.5f) const
    {
        float sum = 0.0f, amp = 1.0f, norm = 0.0f;
        for (int o = 0; o < octaves; ++o)
        {
            sum += amp * (*this) (x + 17.31f * (float) o, y - 9.17f * (float) o);
            norm += amp;
            amp *= gain;
            x *= 2.03f;
            y *= 2.03f;
        }
        return sum / norm;
    }

    // White noise per integer cell, 0..1.
    float cell (int x, int y) const { return (float) (hash (x, y) & 0xffffffu) / 16777215.0f; }

private:
    static float fade (float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
    static float lerp (float a, float b, float t) { return a + (b - a) * t; }

    uint32_t hash (int x, int y) const
    {
        uint32_t h = seed ^ ((uint32_t) x * 0x8da6b343u) ^ ((uint32_t) y * 0xd8163841u);
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        h *= 0x297a2d39u;
        h ^= h >> 15;
        return h;
    }

    float grad (int x, int y, float dx, float dy) const
    {
        const float angle = (float) (hash (x, y) & 1023u) * (6.2831853f / 1024.0f);
        return std::cos (angle) * dx + std::sin (angle) * dy;
    }

    uint32_t seed;
};

inline float clamp01 (float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float smoothstep (float e0, float e1, float x)
{
    const float t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
inline float mix (float a, float b, float t) { return a + (b - a) * t; }
} // namespace Art
