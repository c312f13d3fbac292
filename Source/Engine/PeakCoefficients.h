#pragma once

#include "Engine/Simd.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Thudlantern
{
// Biquad coefficients normalised by a0.
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// Four coefficient sets side by side, one per lane, ready for 4-wide loads.
struct PeakCoefficientLanes
{
    alignas (16) float b0[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (16) float b1[4] = {};
    alignas (16) float b2[4] = {};
    alignas (16) float a1[4] = {};
    alignas (16) float a2[4] = {};

    BiquadCoefficients lane (int i) const noexcept
    {
        const auto k = static_cast<size_t> (i);
        return { b0[k], b1[k], b2[k], a1[k], a2[k] };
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

// Peak (bell) filter designer. The carve must match the framework's float
// peak filter bit for bit, so every operation below follows its order and
// precision; what depends only on rate, frequency and Q is computed once per
// block instead of once per sample and filter.
class PeakCoefficientMaker
{
public:
    void setup (double sampleRate, float frequencyHz, float q) noexcept;

    BiquadCoefficients make (float gainFactor) const noexcept;

    // make() for four gain factors at once; every lane is bit-identical to
    // the scalar result (the same correctly rounded operations, lane-wise).
    void makeLanes (const float (&gainFactors)[4], PeakCoefficientLanes& out) const noexcept
    {
#if THUDLANTERN_HAS_SSE
        const auto sets = makeFour (_mm_loadu_ps (gainFactors));
        _mm_store_ps (out.b0, sets.b0);
        _mm_store_ps (out.b1, sets.b1);
        _mm_store_ps (out.b2, sets.b2);
        _mm_store_ps (out.a1, sets.b1);
        _mm_store_ps (out.a2, sets.a2);
#else
        for (size_t i = 0; i < 4; ++i)
        {
            const auto c = make (gainFactors[i]);
            out.b0[i] = c.b0;
            out.b1[i] = c.b1;
            out.b2[i] = c.b2;
            out.a1[i] = c.a1;
            out.a2[i] = c.a2;
        }
#endif
    }

#if THUDLANTERN_HAS_SSE
    // Four coefficient sets in registers, one per lane. There is no a1: a peak
    // filter's a1 is the very product that b1 is, so it always equals b1.
    struct FourSets
    {
        __m128 b0, b1, b2, a2;
    };

    FourSets makeFour (__m128 gainFactors) const noexcept
    {
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 alphaV = _mm_set1_ps (alpha);
        const __m128 a = _mm_sqrt_ps (_mm_max_ps (gainFactors, _mm_set1_ps (kMinimumGainFactor)));
        const __m128 alphaTimesA = _mm_mul_ps (alphaV, a);
        const __m128 alphaOverA = _mm_div_ps (alphaV, a);
        const __m128 a0 = _mm_add_ps (one, alphaOverA);
        const __m128 magnitude = _mm_and_ps (a0, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
        const __m128 usable = _mm_cmpge_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::min()));
        const __m128 a0Inverse = _mm_and_ps (_mm_div_ps (one, a0), usable);

        return { _mm_and_ps (_mm_mul_ps (_mm_add_ps (one, alphaTimesA), a0Inverse), usable),
                 _mm_and_ps (_mm_mul_ps (_mm_set1_ps (minusTwoCos), a0Inverse), usable),
                 _mm_and_ps (_mm_mul_ps (_mm_sub_ps (one, alphaTimesA), a0Inverse), usable),
                 _mm_and_ps (_mm_mul_ps (_mm_sub_ps (one, alphaOverA), a0Inverse), usable) };
    }
#endif

    static constexpr float kMinimumGainFactor = 1.0e-15f;

private:
    float alpha = 0.0f;       // sin ω / 2Q
    float minusTwoCos = 0.0f; // −2 cos ω
};
} // namespace Thudlantern
