#pragma once

// 128-bit float vectors (SSE2) exist on every x86 target the plug-in ships
// for; other targets take the scalar paths, which give identical results.
// Defining THUDLANTERN_HAS_SSE=0 forces the scalar paths (to test them).
#ifndef THUDLANTERN_HAS_SSE
 #if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
  #define THUDLANTERN_HAS_SSE 1
 #else
  #define THUDLANTERN_HAS_SSE 0
 #endif
#endif

#if THUDLANTERN_HAS_SSE
 #include <emmintrin.h>
#endif

#include <cmath>

namespace Thudlantern
{
// Lane types for loops that are written once and run both four samples at a
// time and one at a time (for the remainder, or without SSE). Every operation
// is the single correctly rounded IEEE operation of the scalar expression, so
// a lane computes exactly what the scalar code computes for that sample.

// One sample.
struct Float1
{
    static constexpr int kLanes = 1;

    float v;

    Float1() noexcept : v (0.0f) {}
    Float1 (float x) noexcept : v (x) {}

    static Float1 load (const float* p) noexcept { return { *p }; }
    void store (float* p) const noexcept { *p = v; }
};

inline Float1 operator+ (Float1 a, Float1 b) noexcept { return a.v + b.v; }
inline Float1 operator- (Float1 a, Float1 b) noexcept { return a.v - b.v; }
inline Float1 operator* (Float1 a, Float1 b) noexcept { return a.v * b.v; }
inline Float1 operator/ (Float1 a, Float1 b) noexcept { return a.v / b.v; }

// Peak of |x|. A NaN never wins, so one bad sample cannot void a peak.
inline Float1 raisePeak (Float1 peak, Float1 x) noexcept
{
    const float magnitude = std::abs (x.v);
    return magnitude > peak.v ? magnitude : peak.v;
}

inline float largestLane (Float1 x) noexcept { return x.v; }

// x, or +0 for a NaN or an infinity.
inline Float1 finiteOrZero (Float1 x) noexcept { return std::isfinite (x.v) ? x.v : 0.0f; }

#if THUDLANTERN_HAS_SSE
// Four consecutive samples.
struct Float4
{
    static constexpr int kLanes = 4;

    __m128 v;

    Float4() noexcept : v (_mm_setzero_ps()) {}
    Float4 (float x) noexcept : v (_mm_set1_ps (x)) {}
    Float4 (__m128 x) noexcept : v (x) {}

    static Float4 load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
};

inline Float4 operator+ (Float4 a, Float4 b) noexcept { return _mm_add_ps (a.v, b.v); }
inline Float4 operator- (Float4 a, Float4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
inline Float4 operator* (Float4 a, Float4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
inline Float4 operator/ (Float4 a, Float4 b) noexcept { return _mm_div_ps (a.v, b.v); }

inline __m128 absLanes (__m128 x) noexcept
{
    return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
}

// maxps(a, b) is `a > b ? a : b` lane by lane: the scalar rule, NaN included.
inline Float4 raisePeak (Float4 peak, Float4 x) noexcept { return _mm_max_ps (absLanes (x.v), peak.v); }

// x − x is +0 exactly when x is finite, NaN otherwise.
inline Float4 finiteOrZero (Float4 x) noexcept { return _mm_and_ps (_mm_cmpeq_ps (_mm_sub_ps (x.v, x.v), _mm_setzero_ps()), x.v); }

// Lanes hold peaks (never NaN), for which the order of the maxima is free.
inline float largestLane (Float4 x) noexcept
{
    const __m128 pairs = _mm_max_ps (x.v, _mm_movehl_ps (x.v, x.v));
    return _mm_cvtss_f32 (_mm_max_ss (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 1, 1, 1))));
}
#endif
} // namespace Thudlantern
