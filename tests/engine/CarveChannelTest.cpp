/*
 * Feeds single samples through a carve channel and mostly demands exact results, since a tolerance
 * would hide a lost bit or leftover state. A bell at full gain and one at a quarter of it are made
 * together and handed to each process call with a slope that mixes their two paths. The channel
 * keeps filter state between samples, so every test resets it before the first one.
 */
#include "Engine/CarveChannel.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;

struct Coefficients
{
    BiquadCoefficients full, quarter;
};

// For -12 dB the second set is made at -3 dB; four such bells in series would add up to the full
// cut.
Coefficients design (float gainDb, float q = 8.0f)
{
    PeakCoefficientMaker maker;
    maker.setup (kRate, 65.40639f, q);
    return { maker.make (peakGainFactor (gainDb)), maker.make (peakGainFactor (0.25f * gainDb)) };
}

TEST (CarveChannel, UnityAtRestPassesTheInputBitForBit)
{
    // Fractional slope would otherwise re-round every sample.
    const auto unity = design (0.0f, 3.3f);
    CarveChannel channel;
    channel.reset();

    for (const float x : Testing::sine (70.0, 0.8, kRate, 4800))
        ASSERT_EQ (channel.process (x, unity.full, unity.quarter, 0.3f, true), x);

    EXPECT_TRUE (channel.isAtRest());
}

TEST (CarveChannel, RingingStateIsNotSkippedAtUnity)
{
    const auto cut = design (-12.0f);
    const auto unity = design (0.0f);
    CarveChannel channel;
    channel.reset();
    // One impulse charges the filter. The next input is zero, so a nonzero output can only come
    // from that stored state.
    channel.process (1.0f, cut.full, cut.quarter, 0.0f, false);

    // The bell's state still rings after the gain returns to 0 dB.
    EXPECT_NE (channel.process (0.0f, unity.full, unity.quarter, 0.0f, true), 0.0f);
}

TEST (CarveChannel, SlopeBlendsFullAndCascade)
{
    const auto cut = design (-12.0f);
    CarveChannel a, b, c;
    for (auto* ch : { &a, &b, &c })
        ch->reset();

    for (const float x : Testing::sine (80.0, 0.5, kRate, 2000))
    {
        const float full = a.process (x, cut.full, cut.quarter, 0.0f, false);
        const float cascade = b.process (x, cut.full, cut.quarter, 1.0f, false);
        const float blend = c.process (x, cut.full, cut.quarter, 0.25f, false);
        // Exact equality needs the blending channel to keep both paths in step with the two
        // single-path channels on every sample.
        ASSERT_EQ (blend, 0.75f * full + 0.25f * cascade);
    }
}

TEST (CarveChannel, NonFiniteInputIsClearedAfterTheBlock)
{
    const auto cut = design (-12.0f);
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        CarveChannel channel;
        channel.reset();
        channel.process (0.3f, cut.full, cut.quarter, 0.5f, false);
        channel.process (bad, cut.full, cut.quarter, 0.5f, false);
        // A good sample does not flush the bad one, because feedback carries it on; the recovery
        // call has to.
        channel.process (0.3f, cut.full, cut.quarter, 0.5f, false);

        channel.recoverIfNonFinite();
        EXPECT_TRUE (channel.isAtRest());
        EXPECT_EQ (channel.lastFullOutput(), 0.0f);
        EXPECT_TRUE (std::isfinite (channel.process (0.3f, cut.full, cut.quarter, 0.5f, false)));
    }
}
} // namespace
} // namespace Thudlantern
