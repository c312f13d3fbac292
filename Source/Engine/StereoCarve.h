#pragma once

#include "Engine/CarveChannel.h"
#include "Engine/CarveCoefficientCache.h"
#include "Engine/Simd.h"

#if THUDLANTERN_HAS_SSE

namespace Thudlantern
{
// Both channels of the stereo carve in vector lanes. Left and right share
// every coefficient, and the full bell and the first cascade stage share
// their input, so one 4-wide step runs those four filters and three 2-wide
// steps run the rest of the cascade. Lane arithmetic is the scalar
// arithmetic, operation for operation, so results equal CarveChannel's.
//
// Holds the state of two CarveChannels for the length of a block: load() at
// the start, store() at the end. Audio thread only.
class StereoCarve
{
public:
    void load (const CarveChannel& left, const CarveChannel& right) noexcept
    {
        headS1 = _mm_setr_ps (left.full.s1, right.full.s1, left.cascade[0].s1, right.cascade[0].s1);
        headS2 = _mm_setr_ps (left.full.s2, right.full.s2, left.cascade[0].s2, right.cascade[0].s2);

        // Lanes 2 and 3 mirror 0 and 1, so they stay as finite as the real ones.
        for (size_t k = 0; k < kTailStages; ++k)
        {
            const auto& l = left.cascade[k + 1];
            const auto& r = right.cascade[k + 1];
            tailS1[k] = _mm_setr_ps (l.s1, r.s1, l.s1, r.s1);
            tailS2[k] = _mm_setr_ps (l.s2, r.s2, l.s2, r.s2);
        }

        lastFull = _mm_setr_ps (left.lastFull, right.lastFull, 0.0f, 0.0f);
        lastCascade = _mm_setr_ps (left.lastCascade, right.lastCascade, 0.0f, 0.0f);
    }

    void store (CarveChannel& left, CarveChannel& right) const noexcept
    {
        alignas (16) float s1[4], s2[4];
        _mm_store_ps (s1, headS1);
        _mm_store_ps (s2, headS2);
        left.full = { s1[0], s2[0] };
        right.full = { s1[1], s2[1] };
        left.cascade[0] = { s1[2], s2[2] };
        right.cascade[0] = { s1[3], s2[3] };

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
        headB0 = _mm_load_ps (c.b0);
        headB1 = _mm_load_ps (c.b1);
        headB2 = _mm_load_ps (c.b2);
        headA1 = _mm_load_ps (c.a1);
        headA2 = _mm_load_ps (c.a2);

        constexpr int quarter = _MM_SHUFFLE (CarveCoefficientCache::kQuarterLane, CarveCoefficientCache::kQuarterLane,
                                             CarveCoefficientCache::kQuarterLane, CarveCoefficientCache::kQuarterLane);
        tailB0 = _mm_shuffle_ps (headB0, headB0, quarter);
        tailB1 = _mm_shuffle_ps (headB1, headB1, quarter);
        tailB2 = _mm_shuffle_ps (headB2, headB2, quarter);
        tailA1 = _mm_shuffle_ps (headA1, headA1, quarter);
        tailA2 = _mm_shuffle_ps (headA2, headA2, quarter);
    }

    void setSlope (float slope) noexcept
    {
        slopeV = _mm_set1_ps (slope);
        oneMinusSlopeV = _mm_set1_ps (1.0f - slope);
    }

    void process (float xLeft, float xRight, float& wetLeft, float& wetRight) noexcept
    {
        const __m128 x = _mm_setr_ps (xLeft, xRight, xLeft, xRight);
        const __m128 head = biquad (x, headB0, headB1, headB2, headA1, headA2, headS1, headS2);

        __m128 y = _mm_movehl_ps (head, head); // first cascade stage into lanes 0, 1 (and 2, 3)
        for (size_t k = 0; k < kTailStages; ++k)
            y = biquad (y, tailB0, tailB1, tailB2, tailA1, tailA2, tailS1[k], tailS2[k]);

        lastFull = head;
        lastCascade = y;
        const __m128 wet = _mm_add_ps (_mm_mul_ps (oneMinusSlopeV, head), _mm_mul_ps (slopeV, y));
        wetLeft = _mm_cvtss_f32 (wet);
        wetRight = _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // Every filter of both channels holds zero state (unity bells may be skipped).
    bool bothAtRest() const noexcept
    {
        __m128 any = _mm_or_ps (headS1, headS2);
        for (size_t k = 0; k < kTailStages; ++k)
            any = _mm_or_ps (any, _mm_or_ps (tailS1[k], tailS2[k]));

        // −0 counts as rest, as in the scalar comparison.
        return _mm_movemask_ps (_mm_cmpneq_ps (any, _mm_setzero_ps())) == 0;
    }

    void passThrough (float xLeft, float xRight) noexcept
    {
        lastFull = lastCascade = _mm_setr_ps (xLeft, xRight, 0.0f, 0.0f);
    }

private:
    static constexpr size_t kTailStages = CarveChannel::kCascadeStages - 1;

    // Same expression order as BiquadState::process.
    static __m128 biquad (__m128 x, __m128 b0, __m128 b1, __m128 b2, __m128 a1, __m128 a2, __m128& s1, __m128& s2) noexcept
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
        return y;
    }

    __m128 headS1 {}, headS2 {};
    __m128 tailS1[kTailStages] {}, tailS2[kTailStages] {};
    __m128 headB0 {}, headB1 {}, headB2 {}, headA1 {}, headA2 {};
    __m128 tailB0 {}, tailB1 {}, tailB2 {}, tailA1 {}, tailA2 {};
    __m128 slopeV {}, oneMinusSlopeV {};
    __m128 lastFull {}, lastCascade {};
};
} // namespace Thudlantern

#endif
