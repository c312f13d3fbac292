#pragma once

#include "Engine/PeakCoefficients.h"

#include <algorithm>
#include <cstdint>

namespace Thudlantern
{
// Coefficients of the full bell and the quarter-gain cascade bells for the
// current gain. Frequency and Q only change between blocks and both channels
// use the same gain, so a new set is needed only when a gain factor actually
// changes. Audio thread only.
class CarveCoefficientCache
{
public:
    // Lane layout of lanes(): quarter, quarter, full, full, so a stereo
    // kernel can run the first cascade stage and the full bell of both
    // channels in one 4-wide step, and the rest of the cascade in lanes 0, 1.
    static constexpr int kQuarterLane = 0;
    static constexpr int kFullLane = 2;

    // Block start: with a new rate, frequency or Q the next update recomputes.
    void setup (double sampleRate, float frequencyHz, float q) noexcept
    {
        if (valid && sampleRate == setupRate && frequencyHz == setupFrequencyHz && q == setupQ)
            return;

        maker.setup (sampleRate, frequencyHz, q);
        setupRate = sampleRate;
        setupFrequencyHz = frequencyHz;
        setupQ = q;
        valid = false;
    }

    // Full and quarter gain factors of the next sample (peakGainFactor of
    // gainDb and of gainDb / 4); returns true when the coefficients changed.
    bool updateFactors (float fullFactor, float quarterFactor) noexcept
    {
        if (valid && fullFactor == lastFullFactor && quarterFactor == lastQuarterFactor)
            return false;

        const float factors[4] = { quarterFactor, quarterFactor, fullFactor, fullFactor };
        maker.makeLanes (factors, sets);
        lastFullFactor = fullFactor;
        lastQuarterFactor = quarterFactor;
        unity = fullFactor == 1.0f && quarterFactor == 1.0f;
        valid = true;
        ++changes;
        return true;
    }

#if THUDLANTERN_HAS_SSE
    // Coefficients of a run of samples in the lanes() layout, one set per
    // sample, for a kernel that then only has to load them.
    struct Run
    {
        static constexpr int kMaxSamples = 64;

        struct Sample
        {
            __m128 p, sigma, d;
            bool unity; // both sets come from a gain factor of exactly 1
        };

        Sample samples[kMaxSamples];
    };

    // updateFactors() for each of `numSamples` (at most Run::kMaxSamples)
    // pairs of factors, into `run`. Four samples share each vector operation
    // of the design, and a group of four without a change costs no design at
    // all. Returns whether any sample of the run has unity gain.
    bool designRun (const float* fullFactors, const float* quarterFactors, int numSamples, Run& run) noexcept
    {
        bool anyUnity = false;
        for (int start = 0; start < numSamples; start += 4)
            anyUnity |= designFour (fullFactors + start, quarterFactors + start, std::min (4, numSamples - start), run.samples + start);
        return anyUnity;
    }

    // One lane of a designed sample, for the per-channel filters.
    static BiquadCoefficients lane (const Run::Sample& sample, int lane) noexcept
    {
        PeakCoefficientLanes lanes;
        _mm_store_ps (lanes.p, sample.p);
        _mm_store_ps (lanes.sigma, sample.sigma);
        _mm_store_ps (lanes.d, sample.d);
        return lanes.lane (lane);
    }
#endif

    BiquadCoefficients full() const noexcept { return sets.lane (kFullLane); }
    BiquadCoefficients quarter() const noexcept { return sets.lane (kQuarterLane); }
    const PeakCoefficientLanes& lanes() const noexcept { return sets; }

    // Both sets come from a gain factor of exactly 1.
    bool isUnity() const noexcept { return unity; }

    // The current design is the unity one: a run of unity samples would
    // change nothing here, so it may skip the design altogether.
    bool holdsUnityDesign() const noexcept { return valid && unity; }

    // Counts recomputations; lets a test see that resting gains cost nothing.
    uint64_t recomputations() const noexcept { return changes; }

private:
#if THUDLANTERN_HAS_SSE
    // Returns whether any of the `count` samples has unity gain.
    bool designFour (const float* fullFactors, const float* quarterFactors, int count, Run::Sample* out) noexcept
    {
        bool changed = false;
        bool anyUnity = false;

        for (int k = 0; k < count; ++k)
        {
            const float full = fullFactors[k];
            const float quarter = quarterFactors[k];
            out[k].unity = full == 1.0f && quarter == 1.0f;
            anyUnity |= out[k].unity;

            if (! (valid && full == lastFullFactor && quarter == lastQuarterFactor))
            {
                lastFullFactor = full;
                lastQuarterFactor = quarter;
                unity = out[k].unity;
                valid = true;
                ++changes;
                changed = true;
            }
        }

        if (! changed)
        {
            // Still the last design: lanes() holds it in this very layout.
            for (int k = 0; k < count; ++k)
                out[k] = { _mm_load_ps (sets.p), _mm_load_ps (sets.sigma), _mm_load_ps (sets.d), out[k].unity };
            return anyUnity;
        }

        const auto f = maker.makeFour (loadFour (fullFactors, count));
        const auto q = maker.makeFour (loadFour (quarterFactors, count));
        __m128 p[4], sigma[4], d[4];
        interleave (q.p, f.p, p);
        interleave (q.sigma, f.sigma, sigma);
        interleave (q.d, f.d, d);

        for (int k = 0; k < count; ++k)
        {
            out[k].p = p[k];
            out[k].sigma = sigma[k];
            out[k].d = d[k];
        }

        // The group's last sample is the cache's current design.
        const auto last = static_cast<size_t> (count - 1);
        _mm_store_ps (sets.p, p[last]);
        _mm_store_ps (sets.sigma, sigma[last]);
        _mm_store_ps (sets.d, d[last]);
        return anyUnity;
    }

    // A short last group repeats its last sample, so every lane holds a real design.
    static __m128 loadFour (const float* values, int count) noexcept
    {
        if (count == 4)
            return _mm_loadu_ps (values);

        alignas (16) float padded[4];
        for (int k = 0; k < 4; ++k)
            padded[k] = values[std::min (k, count - 1)];
        return _mm_load_ps (padded);
    }

    // One coefficient of four samples' quarter and full sets into the lanes()
    // layout of each sample: (quarter, quarter, full, full).
    static void interleave (__m128 quarter, __m128 full, __m128 (&perSample)[4]) noexcept
    {
        static_assert (kQuarterLane == 0 && kFullLane == 2);
        const __m128 quarterLow = _mm_unpacklo_ps (quarter, quarter);  // q0 q0 q1 q1
        const __m128 quarterHigh = _mm_unpackhi_ps (quarter, quarter); // q2 q2 q3 q3
        const __m128 fullLow = _mm_unpacklo_ps (full, full);           // f0 f0 f1 f1
        const __m128 fullHigh = _mm_unpackhi_ps (full, full);          // f2 f2 f3 f3
        perSample[0] = _mm_movelh_ps (quarterLow, fullLow);
        perSample[1] = _mm_movehl_ps (fullLow, quarterLow);
        perSample[2] = _mm_movelh_ps (quarterHigh, fullHigh);
        perSample[3] = _mm_movehl_ps (fullHigh, quarterHigh);
    }
#endif

    PeakCoefficientMaker maker;
    double setupRate = 0.0;
    float setupFrequencyHz = 0.0f, setupQ = 0.0f;
    PeakCoefficientLanes sets;
    float lastFullFactor = 1.0f;
    float lastQuarterFactor = 1.0f;
    bool unity = true;
    bool valid = false;
    uint64_t changes = 0;
};
} // namespace Thudlantern
