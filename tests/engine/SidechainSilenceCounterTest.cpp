/*
 * Checks the counter that reports a sidechain silent after three seconds. Blocks add their length
 * while the sidechain is usable and its peak is below the floor; anything else returns the count
 * to zero.
 */
#include "Engine/SidechainSilenceCounter.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480; // 10 ms

// The count carries over between calls on the same counter, so successive calls extend one
// silence.
bool runSilentBlocks (SidechainSilenceCounter& counter, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        counter.processBlock (true, 0.0f, kBlock);
    return counter.isSilent();
}

TEST (SidechainSilenceCounter, FlagsThreeSecondsOfSilence)
{
    SidechainSilenceCounter counter;
    counter.prepare (kRate);

    EXPECT_FALSE (runSilentBlocks (counter, 290)); // 2.9 s
    // Now 299 blocks, or 143520 samples; the next one completes 144000.
    EXPECT_FALSE (runSilentBlocks (counter, 9));
    EXPECT_TRUE (runSilentBlocks (counter, 1)); // 3.0 s complete
}

TEST (SidechainSilenceCounter, OneAudibleSampleResets)
{
    SidechainSilenceCounter counter;
    counter.prepare (kRate);
    ASSERT_TRUE (runSilentBlocks (counter, 300));

    // A peak exactly at the floor already counts as audible.
    counter.processBlock (true, 1.0e-4f, kBlock);
    EXPECT_FALSE (counter.isSilent());
    EXPECT_EQ (counter.silentSamples(), 0);

    // Just below the floor counts as silence.
    counter.processBlock (true, 0.99e-4f, kBlock);
    EXPECT_EQ (counter.silentSamples(), kBlock);
}

TEST (SidechainSilenceCounter, AnUnusableSidechainResets)
{
    SidechainSilenceCounter counter;
    counter.prepare (kRate);
    counter.processBlock (true, 0.0f, kBlock);
    EXPECT_EQ (counter.silentSamples(), kBlock);

    // The peak is zero here, so the usable flag alone causes the reset.
    counter.processBlock (false, 0.0f, kBlock);
    EXPECT_EQ (counter.silentSamples(), 0);
}
} // namespace
} // namespace Thudlantern
