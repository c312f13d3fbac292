#include "Engine/StereoCarve.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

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
            kernel.store (vectorLeft, vectorRight);
            wetLeft = vectorLeft.process (xl, cache.full(), cache.quarter(), kSlope, true);
            wetRight = vectorRight.process (xr, cache.full(), cache.quarter(), kSlope, true);
            kernel.load (vectorLeft, vectorRight);
        }

        ASSERT_EQ (wetLeft, expectedLeft) << "sample " << i;
        ASSERT_EQ (wetRight, expectedRight) << "sample " << i;
    }

    kernel.store (vectorLeft, vectorRight);
    EXPECT_EQ (vectorLeft.lastCascadeOutput(), scalarLeft.lastCascadeOutput());
    EXPECT_EQ (vectorRight.lastFullOutput(), scalarRight.lastFullOutput());
}

TEST (StereoCarve, RestDetectionCoversEveryStage)
{
    CarveCoefficientCache cache;
    cache.setup (kRate, 65.40639f, 8.0f);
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
    kernel.process (0.0f, 1.0f, wl, wr); // only the right channel rings
    EXPECT_FALSE (kernel.bothAtRest());
}
} // namespace
} // namespace Thudlantern

#endif
