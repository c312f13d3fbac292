/*
 * Pins down how the kick reference peak moves over time, with millisecond timestamps passed in so
 * that no test has to wait. An update lets the held value decay by exp(-ms / 4000) and takes the
 * new level if that is larger, while a raise can only lift it. Decay is measured from an earlier
 * call, so the order of calls matters.
 */
#include "Analysis/Snapshot/KickReferencePeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Thudlantern::KickReferencePeak;

TEST (KickReferencePeak, FallsAboutTwoDbPerSecondUnlessALargerValueArrives)
{
    KickReferencePeak reference;
    reference.updateAt (1.0f, 10000);
    // 0.1 lies below the decayed value, exp(-1000 / 4000) = 0.779, so this shows the decay alone.
    reference.updateAt (0.1f, 11000);
    EXPECT_NEAR (20.0 * std::log10 (reference.get()), -2.17, 0.01);

    reference.updateAt (2.0f, 11500);
    EXPECT_EQ (reference.get(), 2.0f);
}

TEST (KickReferencePeak, ElapsedTimeSurvivesCounterWrapAround)
{
    KickReferencePeak reference;
    reference.updateAt (1.0f, 0xffffff00u);
    // The sum is 744 in 32 bits, yet unsigned subtraction still gives 1000 ms.
    reference.updateAt (0.0f, 0xffffff00u + 1000u); // wraps past zero
    EXPECT_NEAR (reference.get(), std::exp (-0.25), 1e-6);
}

TEST (KickReferencePeak, DecayDoesNothingOnceCleared)
{
    KickReferencePeak reference;
    reference.decayAt (5.0f, 100);
    EXPECT_EQ (reference.get(), 0.0f) << "nothing before the first snapshot";

    reference.updateAt (1.0f, 100);
    reference.decayAt (0.0f, 2100);
    EXPECT_NEAR (reference.get(), std::exp (-0.5), 1e-6);

    reference.clear();
    reference.decayAt (5.0f, 3000);
    EXPECT_EQ (reference.get(), 0.0f);
}

TEST (KickReferencePeak, RaiseNeverLowersAndRestartsTheClock)
{
    KickReferencePeak reference;
    reference.updateAt (1.0f, 0);
    reference.raiseAt (0.5f, 5000);
    EXPECT_EQ (reference.get(), 1.0f);

    reference.raiseAt (4.0f, 5000);
    // Only the 1000 ms since the raise count; from time 0 the factor would be exp(-1.5).
    reference.updateAt (0.0f, 6000);
    EXPECT_NEAR (reference.get(), 4.0 * std::exp (-0.25), 1e-5);
}
// A live frame of a sidechain beyond any sane level can weigh in as infinite; the reference must
// stay a level the kick curves can be scaled against.
TEST (KickReferencePeak, IgnoresLevelsThatAreNotFiniteOrNegative)
{
    for (const float bad : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -1.0f })
    {
        KickReferencePeak reference;
        // With every call at time 0, decay cannot explain a change.
        reference.updateAt (2.0f, 0);
        reference.updateAt (bad, 0);
        reference.decayAt (bad, 0);
        reference.raiseAt (bad, 0);
        EXPECT_EQ (reference.get(), 2.0f) << bad;
    }
}
} // namespace
