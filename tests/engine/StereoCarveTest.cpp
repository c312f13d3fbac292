/*
 * Holds the two-channel vector kernel and the run-wise coefficient design to exact equality with
 * their sample-by-sample counterparts. Filter state lives in CarveChannel objects; the kernel
 * takes it over with load and hands it back with store, so a channel is current only after a
 * store. Coefficients come from a CarveCoefficientCache, which has to be set up before gain
 * factors are passed in. Built only where THUDLANTERN_HAS_SSE is set.
 */
#include "Engine/StereoCarve.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#if THUDLANTERN_HAS_SSE

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;

// The vector kernel must give exactly what two scalar channels give, including
// when the gain comes to rest at 0 dB while the bells still ring.
TEST (StereoCarve, MatchesTwoScalarChannelsBitForBit)
{
    const int length = 24000;
    // The two sides carry different tones at different levels, so swapped or mixed channels would
    // show up as a mismatch.
    const auto left = Testing::sine (61.0, 0.6, kRate, length);
    const auto right = Testing::sine (97.0, 0.4, kRate, length, 1.0);

    CarveCoefficientCache cache;
    cache.setup (kRate, 65.40639f, 3.0f);
    constexpr float kSlope = 0.6f;

    CarveChannel scalarLeft, scalarRight, vectorLeft, vectorRight;
    for (auto* channel : { &scalarLeft, &scalarRight, &vectorLeft, &vectorRight })
        channel->reset();

    StereoCarve kernel;
    kernel.load (vectorLeft, vectorRight);
    kernel.setSlope (kSlope);

    for (int i = 0; i < length; ++i)
    {
        // Cut for the first third, exactly 0 dB afterwards.
        const float gainDb = i < length / 3 ? -9.0f * std::sin (static_cast<float> (i) * 0.001f) - 3.0f : 0.0f;
        // The kernel gets new lanes only when updateFactors returns true; on other samples it must
        // carry on with those it was given before.
        if (cache.updateFactors (peakGainFactor (gainDb), peakGainFactor (0.25f * gainDb)))
            kernel.setCoefficients (cache.lanes());

        const float xl = left[static_cast<size_t> (i)], xr = right[static_cast<size_t> (i)];
        const float expectedLeft = scalarLeft.process (xl, cache.full(), cache.quarter(), kSlope, cache.isUnity());
        const float expectedRight = scalarRight.process (xr, cache.full(), cache.quarter(), kSlope, cache.isUnity());

        float wetLeft, wetRight;
        if (! cache.isUnity())
        {
            kernel.process (xl, xr, wetLeft, wetRight);
        }
        else
        {
            // At unity the scalar code runs on the kernel's state: store brings the channels up to
            // date, both process the sample with the unity flag set, and load returns the result.
            kernel.store (vectorLeft, vectorRight);
            wetLeft = vectorLeft.process (xl, cache.full(), cache.quarter(), kSlope, true);
            wetRight = vectorRight.process (xr, cache.full(), cache.quarter(), kSlope, true);
            // Without this reload the next store would overwrite the channels with the state from
            // before this sample.
            kernel.load (vectorLeft, vectorRight);
        }

        // Filter state feeds every later sample, so the test stops at the first mismatch instead
        // of reporting all that follow from it.
        ASSERT_EQ (wetLeft, expectedLeft) << "sample " << i;
        ASSERT_EQ (wetRight, expectedRight) << "sample " << i;
    }

    // The outputs below are read from the channels, so the kernel's state has to be stored first.
    kernel.store (vectorLeft, vectorRight);
    EXPECT_EQ (vectorLeft.lastCascadeOutput(), scalarLeft.lastCascadeOutput());
    EXPECT_EQ (vectorRight.lastFullOutput(), scalarRight.lastFullOutput());
}

TEST (StereoCarve, RestDetectionCoversEveryStage)
{
    CarveCoefficientCache cache;
    cache.setup (kRate, 65.40639f, 8.0f);
    // Four quarter bells at −3 dB add up to the −12 dB of the full one.
    cache.updateFactors (peakGainFactor (-12.0f), peakGainFactor (-3.0f));

    CarveChannel left, right;
    left.reset();
    right.reset();
    StereoCarve kernel;
    kernel.load (left, right);
    EXPECT_TRUE (kernel.bothAtRest());

    kernel.setCoefficients (cache.lanes());
    kernel.setSlope (1.0f);
    float wl, wr;
    // The left side gets 0 from a reset state and stays silent, so one ringing channel must be
    // enough to deny rest for both.
    kernel.process (0.0f, 1.0f, wl, wr); // only the right channel rings
    EXPECT_FALSE (kernel.bothAtRest());
}
// The engine designs the coefficients of a run of samples at once, four
// samples to a vector; each sample must still get exactly what updating the
// cache sample by sample gives, whatever the run length, and the count of
// designs must stay that of the changes.
TEST (StereoCarve, DesignedRunEqualsSampleBySampleUpdates)
{
    std::vector<float> gainsDb;
    for (int i = 0; i < 40; ++i)
        gainsDb.push_back (-12.0f * std::sin (static_cast<float> (i) * 0.05f) - 0.5f); // moving
    gainsDb.insert (gainsDb.end(), 9, -6.0f);                                          // resting
    gainsDb.insert (gainsDb.end(), 7, 0.0f);                                           // unity
    // peakGainFactor (-100) is exactly 0 for the full bell, while the quarter bell still gets −25
    // dB, a factor of about 0.056.
    gainsDb.insert (gainsDb.end(), 3, -100.0f);                                        // silent bell
    // The pattern −3, −4.5, −4.5 puts both changes and repeats inside a group of four.
    for (int i = 0; i < 30; ++i)
        gainsDb.push_back (i % 3 == 0 ? -3.0f : -4.5f); // alternating

    std::vector<float> full, quarter;
    for (const float g : gainsDb)
    {
        full.push_back (peakGainFactor (g));
        quarter.push_back (peakGainFactor (0.25f * g));
    }
    const int length = static_cast<int> (full.size());

    // The 89 gains also leave a short last run: length 4 ends with 1 sample, length 5 with 4 and
    // length 3 with 2.
    for (const int runLength : { 1, 3, 4, 5, CarveCoefficientCache::Run::kMaxSamples })
    {
        // Both caches start anew for each run length, so their design counts can be compared at
        // the end.
        CarveCoefficientCache perSample, perRun;
        perSample.setup (kRate, 65.40639f, 3.0f);
        perRun.setup (kRate, 65.40639f, 3.0f);
        CarveCoefficientCache::Run run;

        for (int start = 0; start < length; start += runLength)
        {
            const int n = std::min (runLength, length - start);
            perRun.designRun (full.data() + start, quarter.data() + start, n, run);

            for (int k = 0; k < n; ++k)
            {
                const auto i = static_cast<size_t> (start + k);
                // This cache holds only the latest sample's lanes, so each designed sample is
                // compared before the next update.
                perSample.updateFactors (full[i], quarter[i]);
                const auto& designed = run.samples[k];

                for (const int lane : { CarveCoefficientCache::kQuarterLane, CarveCoefficientCache::kFullLane })
                {
                    const auto expected = perSample.lanes().lane (lane);
                    const auto actual = CarveCoefficientCache::lane (designed, lane);
                    EXPECT_EQ (actual.p, expected.p) << "run " << runLength << ", sample " << i << ", lane " << lane;
                    EXPECT_EQ (actual.sigma, expected.sigma) << "run " << runLength << ", sample " << i << ", lane " << lane;
                    EXPECT_EQ (actual.d, expected.d) << "run " << runLength << ", sample " << i << ", lane " << lane;
                }
                EXPECT_EQ (designed.unity, perSample.isUnity()) << "run " << runLength << ", sample " << i;
            }
        }

        // Designing four at a time must not inflate the count: repeated gains and partly filled
        // groups count as they do sample by sample.
        EXPECT_EQ (perRun.recomputations(), perSample.recomputations()) << "run " << runLength;
    }
}
} // namespace
} // namespace Thudlantern

#endif
