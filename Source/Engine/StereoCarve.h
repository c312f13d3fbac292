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
// is the scalar arithmetic (BiquadState::process), operation for operation,
// so results equal CarveChannel's.
//
// Holds the state of two CarveChannels for the length of a block: load() at
// the start, store() at the end. Audio thread only.
class StereoCarve
{
public:
    void load (const CarveChannel& left, const CarveChannel& right) noexcept
    {
        headU1 = _mm_setr_ps (left.cascade[0].u1, right.cascade[0].u1, left.full.u1, right.full.u1);
        headU2 = _mm_setr_ps (left.cascade[0].u2, right.cascade[0].u2, left.full.u2, right.full.u2);

        for (size_t k = 0; k < kTailStages; ++k)
        {
            const auto& l = left.cascade[k + 1];
            const auto& r = right.cascade[k + 1];
            tailU1[k] = _mm_setr_ps (l.u1, r.u1, 0.0f, 0.0f);
            tailU2[k] = _mm_setr_ps (l.u2, r.u2, 0.0f, 0.0f);
        }

        lastFull = _mm_setr_ps (left.lastFull, right.lastFull, 0.0f, 0.0f);
        lastCascade = _mm_setr_ps (left.lastCascade, right.lastCascade, 0.0f, 0.0f);
    }

    void store (CarveChannel& left, CarveChannel& right) const noexcept
    {
        alignas (16) float u1[4], u2[4];
        _mm_store_ps (u1, headU1);
        _mm_store_ps (u2, headU2);
        left.cascade[0] = { u1[0], u2[0] };
        right.cascade[0] = { u1[1], u2[1] };
        left.full = { u1[2], u2[2] };
        right.full = { u1[3], u2[3] };

        for (size_t k = 0; k < kTailStages; ++k)
        {
            _mm_store_ps (u1, tailU1[k]);
            _mm_store_ps (u2, tailU2[k]);
            left.cascade[k + 1] = { u1[0], u2[0] };
            right.cascade[k + 1] = { u1[1], u2[1] };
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
        coefficients = { _mm_load_ps (c.p), _mm_load_ps (c.sigma), _mm_load_ps (c.d), false };
    }

    // One sample's coefficients from a designed run.
    void setCoefficients (const CarveCoefficientCache::Run::Sample& c) noexcept { coefficients = c; }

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

        __m128 h1 = headU1, h2 = headU2;
        __m128 u1a = tailU1[0], u2a = tailU2[0], u1b = tailU1[1], u2b = tailU2[1], u1c = tailU1[2], u2c = tailU2[2];
        __m128 head = _mm_setzero_ps(), y = _mm_setzero_ps();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto& c = designed[i];
            const __m128 x = _mm_setr_ps (inLeft[i], inRight[i], inLeft[i], inRight[i]);
            head = biquad (x, h1, h2, c);
            y = biquad (head, u1a, u2a, c);
            y = biquad (y, u1b, u2b, c);
            y = biquad (y, u1c, u2c, c);
            _mm_storeh_pi (reinterpret_cast<__m64*> (fullOut + 2 * i), head);
            _mm_storel_pi (reinterpret_cast<__m64*> (cascadeOut + 2 * i), y);
        }

        headU1 = h1;
        headU2 = h2;
        tailU1[0] = u1a;
        tailU2[0] = u2a;
        tailU1[1] = u1b;
        tailU2[1] = u2b;
        tailU1[2] = u1c;
        tailU2[2] = u2c;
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
            tails = _mm_or_ps (tails, _mm_or_ps (tailU1[k], tailU2[k]));

        // −0 counts as rest, as in the scalar comparison; the tails' spare lanes do not count.
        const int headMoving = _mm_movemask_ps (_mm_cmpneq_ps (_mm_or_ps (headU1, headU2), _mm_setzero_ps()));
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
        const __m128 head = biquad (x, headU1, headU2, coefficients);

        __m128 y = head; // the first cascade stage's output is in lanes 0 and 1 already
        for (size_t k = 0; k < kTailStages; ++k)
            y = biquad (y, tailU1[k], tailU2[k], coefficients);

        full = _mm_movehl_ps (head, head);
        cascade = y;
        const __m128 wet = _mm_add_ps (_mm_mul_ps (oneMinusSlopeV, full), _mm_mul_ps (slopeV, y));
        wetLeft = _mm_cvtss_f32 (wet);
        wetRight = _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // Same expression order as BiquadState::process.
    static __m128 biquad (__m128 x, __m128& u1, __m128& u2, const CarveCoefficientCache::Run::Sample& c) noexcept
    {
        const __m128 px = _mm_mul_ps (c.p, x);
        const __m128 w = _mm_add_ps (px, u1);
        u2 = _mm_sub_ps (u2, _mm_mul_ps (c.sigma, w));
        u1 = _mm_add_ps (u2, _mm_sub_ps (_mm_add_ps (w, px), _mm_mul_ps (c.d, w)));
        return _mm_add_ps (x, w);
    }

    __m128 headU1 {}, headU2 {};
    __m128 tailU1[kTailStages] {}, tailU2[kTailStages] {};
    CarveCoefficientCache::Run::Sample coefficients {};
    __m128 slopeV {}, oneMinusSlopeV {};
    __m128 lastFull {}, lastCascade {};
};
} // namespace Thudlantern

#endif
