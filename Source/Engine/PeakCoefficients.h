#pragma once

#include "Engine/Simd.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Thudlantern
{
// One peak (bell) filter, as small numbers that keep their full relative
// precision. In the usual normalised form a1 = b1 ≈ −2 and a2 ≈ 1 at bass
// frequencies, so a float's rounding of them moves the centre by many cents
// at high rates; these three set the same filter exactly:
//   b0 = 1 + p,  a1 = b1 = −2 + sigma + d,  a2 = 1 − d,  b2 = a2 − p.
// Unity gain gives p = 0 exactly.
struct BiquadCoefficients
{
    float p = 0.0f, sigma = 0.0f, d = 0.0f;
};

// Four coefficient sets side by side, one per lane, ready for 4-wide loads.
struct PeakCoefficientLanes
{
    alignas (16) float p[4] = {};
    alignas (16) float sigma[4] = {};
    alignas (16) float d[4] = {};

    BiquadCoefficients lane (int i) const noexcept
    {
        const auto k = static_cast<size_t> (i);
        return { p[k], sigma[k], d[k] };
    }
};

// dB to linear gain with the usual −100 dB floor (anything at or below it is 0).
float peakGainFactor (float gainDb) noexcept;

// peakGainFactor() of each of `numSamples` gains and of a quarter of each,
// four at a time with a polynomial in double instead of the power function,
// which is left only the rare factors within a hair of a rounding boundary.
// Where the power function rounds correctly, as it does but for a few in a
// million factors, the results are its own bit for bit; the rest are within
// a float step. The same results with or without SSE.
void fastPeakGainFactors (const float* gainsDb, int numSamples, float* fullFactors, float* quarterFactors) noexcept;

// Peak (bell) filter designer: the usual bilinear peak filter with
// A = √max(1e-15, gain factor), ω = 2π max(f, 2) / rate, α = sin ω / 2Q,
// a0 = 1 + α/A, taken to BiquadCoefficients without cancellation:
//   p = α (A² − 1) / (A + α),  sigma = 4 sin²(ω/2) A / (A + α),  d = 2α / (A + α).
// What depends only on rate, frequency and Q is computed once per block, in
// double and then rounded once: those small numbers keep their relative
// precision in a float, where ω itself or cos ω would not. Per sample only
// the gain's part is left, in float.
class PeakCoefficientMaker
{
public:
    void setup (double sampleRate, float frequencyHz, float q) noexcept;

    BiquadCoefficients make (float gainFactor) const noexcept
    {
        const float g = std::max (kMinimumGainFactor, gainFactor);
        const float a = std::sqrt (g);
        const float inverse = 1.0f / (a + alpha);
        return { (alpha * (g - 1.0f)) * inverse, (sigma * a) * inverse, twoAlpha * inverse };
    }

    // make() for four gain factors at once; every lane is bit-identical to
    // the scalar result (the same correctly rounded operations, lane-wise).
    void makeLanes (const float (&gainFactors)[4], PeakCoefficientLanes& out) const noexcept
    {
#if THUDLANTERN_HAS_SSE
        const auto sets = makeFour (_mm_loadu_ps (gainFactors));
        _mm_store_ps (out.p, sets.p);
        _mm_store_ps (out.sigma, sets.sigma);
        _mm_store_ps (out.d, sets.d);
#else
        for (size_t i = 0; i < 4; ++i)
        {
            const auto c = make (gainFactors[i]);
            out.p[i] = c.p;
            out.sigma[i] = c.sigma;
            out.d[i] = c.d;
        }
#endif
    }

#if THUDLANTERN_HAS_SSE
    // Four coefficient sets in registers, one per lane.
    struct FourSets
    {
        __m128 p, sigma, d;
    };

    FourSets makeFour (__m128 gainFactors) const noexcept
    {
        const __m128 alphaV = _mm_set1_ps (alpha);
        // maxps returns its second operand for a NaN, as std::max does its first.
        const __m128 g = _mm_max_ps (gainFactors, _mm_set1_ps (kMinimumGainFactor));
        const __m128 a = _mm_sqrt_ps (g);
        const __m128 inverse = _mm_div_ps (_mm_set1_ps (1.0f), _mm_add_ps (a, alphaV));
        return { _mm_mul_ps (_mm_mul_ps (alphaV, _mm_sub_ps (g, _mm_set1_ps (1.0f))), inverse),
                 _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (sigma), a), inverse), _mm_mul_ps (_mm_set1_ps (twoAlpha), inverse) };
    }
#endif

    static constexpr float kMinimumGainFactor = 1.0e-15f;

private:
    float alpha = 0.0f;    // sin ω / 2Q
    float twoAlpha = 0.0f; // 2α, exactly
    float sigma = 0.0f;    // 4 sin²(ω/2) = 2 (1 − cos ω)
};
} // namespace Thudlantern
