#pragma once

#include "Engine/CarveChannel.h"
#include "Engine/CarveCoefficientCache.h"
#include "Engine/Simd.h"

#if THUDLANTERN_HAS_SSE

namespace Thudlantern
{
// Both channels of the stereo carve in vector lanes. Left and right share
// every coefficient, and the first cascade stage and the full bell share
// their input, so one 4-wide step runs those four filters (lanes: cascade
// left, right, full left, right, the cache's lane layout) and three more
// steps run the rest of the cascade in lanes 0 and 1. Those three reuse the
// head's coefficient registers as they are: their lanes 0 and 1 hold the
// quarter-gain set, and lanes 2 and 3 merely run a stable spare filter that
// nothing reads. Sixteen vector registers then hold the whole kernel, so no
// filter state has to wait on a round trip through memory. Lane arithmetic
// is the scalar arithmetic, operation for operation, so results equal
// CarveChannel's.
//
// Holds the state of two CarveChannels for the length of a block: load() at
// the start, store() at the end. Audio thread only.
class StereoCarve
{
public:
    void load (const CarveChannel& left, const CarveChannel& right) noexcept
    {
        headS1 = _mm_setr_ps (left.cascade[0].s1, right.cascade[0].s1, left.full.s1, right.full.s1);
        headS2 = _mm_setr_ps (left.cascade[0].s2, right.cascade[0].s2, left.full.s2, right.full.s2);

        for (size_t k = 0; k < kTailStages; ++k)
        {
            const auto& l = left.cascade[k + 1];
            const auto& r = right.cascade[k + 1];
            tailS1[k] = _mm_setr_ps (l.s1, r.s1, 0.0f, 0.0f);
            tailS2[k] = _mm_setr_ps (l.s2, r.s2, 0.0f, 0.0f);
        }

        lastFull = _mm_setr_ps (left.lastFull, right.lastFull, 0.0f, 0.0f);
        lastCascade = _mm_setr_ps (left.lastCascade, right.lastCascade, 0.0f, 0.0f);
    }

    void store (CarveChannel& left, CarveChannel& right) const noexcept
    {
        alignas (16) float s1[4], s2[4];
        _mm_store_ps (s1, headS1);
        _mm_store_ps (s2, headS2);
        left.cascade[0] = { s1[0], s2[0] };
        right.cascade[0] = { s1[1], s2[1] };
        left.full = { s1[2], s2[2] };
        right.full = { s1[3], s2[3] };

        for (size_t k = 0; k < kTailStages; ++k)
        {
            _mm_store_ps (s1, tailS1[k]);
            _mm_store_ps (s2, tailS2[k]);
            left.cascade[k + 1] = { s1[0], s2[0] };
            right.cascade[k + 1] = { s1[1], s2[1] };
        }

        alignas (16) float full[4], cascade[4];
        _mm_store_ps (full, lastFull);
        _mm_store_ps (cascade, lastCascade);
        left.lastFull = full[0];
        right.lastFull = full[1];
        left.lastCascade = cascade[0];
        right.lastCascade = cascade[1];
    }

    // After the cache changed.
    void setCoefficients (const PeakCoefficientLanes& c) noexcept
    {
        b0 = _mm_load_ps (c.b0);
        b1 = _mm_load_ps (c.b1);
        b2 = _mm_load_ps (c.b2);
        a1 = _mm_load_ps (c.a1);
        a2 = _mm_load_ps (c.a2);
    }

    // One sample's coefficients from a designed run.
    void setCoefficients (const CarveCoefficientCache::Run::Sample& c) noexcept
    {
        b0 = c.b0;
        b1 = c.b1;
        b2 = c.b2;
        a1 = c.b1;
        a2 = c.a2;
    }

    void setSlope (float slope) noexcept
    {
        slopeV = _mm_set1_ps (slope);
        oneMinusSlopeV = _mm_set1_ps (1.0f - slope);
    }

    void process (float xLeft, float xRight, float& wetLeft, float& wetRight) noexcept
    {
        step (xLeft, xRight, wetLeft, wetRight, lastFull, lastCascade);
    }

    // process() for every sample of a designed run of `numSamples` (at most
    // Run::kMaxSamples). The filter states live in locals for the run, and
    // the loop only filters: the bells' outputs wait in two small buffers
    // and the slope blends them afterwards, four values at a time. Eight
    // states and a few temporaries then fit the sixteen vector registers,
    // so no state makes a round trip through memory between samples. The
    // arithmetic is process()'s, operation for operation.
    void processRun (const CarveCoefficientCache::Run::Sample* designed, const float* inLeft, const float* inRight, float* wetLeft,
                     float* wetRight, int numSamples) noexcept
    {
        constexpr int kMax = CarveCoefficientCache::Run::kMaxSamples;
        alignas (16) float fullOut[2 * kMax];    // left, right of every sample
        alignas (16) float cascadeOut[2 * kMax]; // likewise

        __m128 h1 = headS1, h2 = headS2;
        __m128 s1a = tailS1[0], s2a = tailS2[0], s1b = tailS1[1], s2b = tailS2[1], s1c = tailS1[2], s2c = tailS2[2];
        __m128 head = _mm_setzero_ps(), y = _mm_setzero_ps();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto& c = designed[i];
            const __m128 x = _mm_setr_ps (inLeft[i], inRight[i], inLeft[i], inRight[i]);
            head = biquad (x, h1, h2, c);
            y = biquad (head, s1a, s2a, c);
            y = biquad (y, s1b, s2b, c);
            y = biquad (y, s1c, s2c, c);
            _mm_storeh_pi (reinterpret_cast<__m64*> (fullOut + 2 * i), head);
            _mm_storel_pi (reinterpret_cast<__m64*> (cascadeOut + 2 * i), y);
        }

        headS1 = h1;
        headS2 = h2;
        tailS1[0] = s1a;
        tailS2[0] = s2a;
        tailS1[1] = s1b;
        tailS2[1] = s2b;
        tailS1[2] = s1c;
        tailS2[2] = s2c;
        if (numSamples > 0)
        {
            lastFull = _mm_movehl_ps (head, head);
            lastCascade = y;
        }

        int i = 0;
        for (; i + 2 <= numSamples; i += 2)
        {
            // Two samples of both channels: left, right, left, right.
            const __m128 full = _mm_load_ps (fullOut + 2 * i);
            const __m128 cascade = _mm_load_ps (cascadeOut + 2 * i);
            const __m128 wet = _mm_add_ps (_mm_mul_ps (oneMinusSlopeV, full), _mm_mul_ps (slopeV, cascade));
            alignas (16) float w[4];
            _mm_store_ps (w, wet);
            wetLeft[i] = w[0];
            wetRight[i] = w[1];
            wetLeft[i + 1] = w[2];
            wetRight[i + 1] = w[3];
        }
        for (; i < numSamples; ++i)
        {
            const __m128 full = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (fullOut + 2 * i)));
            const __m128 cascade = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (cascadeOut + 2 * i)));
            const __m128 wet = _mm_add_ps (_mm_mul_ps (oneMinusSlopeV, full), _mm_mul_ps (slopeV, cascade));
            wetLeft[i] = _mm_cvtss_f32 (wet);
            wetRight[i] = _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, _MM_SHUFFLE (1, 1, 1, 1)));
        }
    }

    // Every filter of both channels holds zero state (unity bells may be skipped).
    bool bothAtRest() const noexcept
    {
        __m128 tails = _mm_setzero_ps();
        for (size_t k = 0; k < kTailStages; ++k)
            tails = _mm_or_ps (tails, _mm_or_ps (tailS1[k], tailS2[k]));

        // −0 counts as rest, as in the scalar comparison; the tails' spare lanes do not count.
        const int headMoving = _mm_movemask_ps (_mm_cmpneq_ps (_mm_or_ps (headS1, headS2), _mm_setzero_ps()));
        const int tailsMoving = _mm_movemask_ps (_mm_cmpneq_ps (tails, _mm_setzero_ps())) & 0b0011;
        return headMoving == 0 && tailsMoving == 0;
    }

    void passThrough (float xLeft, float xRight) noexcept { lastFull = lastCascade = _mm_setr_ps (xLeft, xRight, 0.0f, 0.0f); }

private:
    static constexpr size_t kTailStages = CarveChannel::kCascadeStages - 1;

    void step (float xLeft, float xRight, float& wetLeft, float& wetRight, __m128& full, __m128& cascade) noexcept
    {
        static_assert (CarveCoefficientCache::kQuarterLane == 0 && CarveCoefficientCache::kFullLane == 2);

        const __m128 x = _mm_setr_ps (xLeft, xRight, xLeft, xRight);
        const __m128 head = biquad (x, headS1, headS2);

        __m128 y = head; // the first cascade stage's output is in lanes 0 and 1 already
        for (size_t k = 0; k < kTailStages; ++k)
            y = biquad (y, tailS1[k], tailS2[k]);

        full = _mm_movehl_ps (head, head);
        cascade = y;
        const __m128 wet = _mm_add_ps (_mm_mul_ps (oneMinusSlopeV, full), _mm_mul_ps (slopeV, y));
        wetLeft = _mm_cvtss_f32 (wet);
        wetRight = _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // Same expression order as BiquadState::process; a1 is b1.
    static __m128 biquad (__m128 x, __m128& s1, __m128& s2, const CarveCoefficientCache::Run::Sample& c) noexcept
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (c.b0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (c.b1, x), _mm_mul_ps (c.b1, y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (c.b2, x), _mm_mul_ps (c.a2, y));
        return y;
    }

    // Same expression order as BiquadState::process.
    __m128 biquad (__m128 x, __m128& s1, __m128& s2) const noexcept
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
        return y;
    }

    __m128 headS1 {}, headS2 {};
    __m128 tailS1[kTailStages] {}, tailS2[kTailStages] {};
    __m128 b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    __m128 slopeV {}, oneMinusSlopeV {};
    __m128 lastFull {}, lastCascade {};
};
} // namespace Thudlantern

#endif
