#include "Engine/KickHitTracker.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;

int ms (double milliseconds) { return static_cast<int> (milliseconds * kRate / 1000.0); }

// Feeds `level` for `length` samples and returns the sample offsets at which
// an onset happened (the counter restarts at 0).
std::vector<int> feed (KickHitTracker& tracker, float level, int length)
{
    std::vector<int> onsets;
    for (int i = 0; i < length; ++i)
    {
        tracker.step (level);
        if (tracker.counter() == 0)
            onsets.push_back (i);
    }
    return onsets;
}

// Rectangular burst then silence; returns the hit length the tracker recorded
// when the hit ended (0 if it did not end within the silence).
int64_t burst (KickHitTracker& tracker, float level, int burstSamples, int silenceSamples)
{
    feed (tracker, level, burstSamples);
    int64_t length = 0;
    for (int i = 0; i < silenceSamples; ++i)
    {
        const bool wasInHit = tracker.inHit();
        tracker.step (0.0f);
        if (wasInHit && ! tracker.inHit())
            length = tracker.counter();
    }
    return length;
}

TEST (KickHitTracker, HoldoffIsFortyMilliseconds)
{
    KickHitTracker tracker;
    tracker.prepare (kRate);
    EXPECT_EQ (tracker.holdoff(), 1920);
}

struct HoldoffCase
{
    double gapMs;
    bool secondOnsetCounts;
};

std::ostream& operator<< (std::ostream& os, const HoldoffCase& c) { return os << c.gapMs << " ms gap"; }

class KickHitTrackerHoldoff : public ::testing::TestWithParam<HoldoffCase>
{
};

TEST_P (KickHitTrackerHoldoff, SecondOnsetNeedsHoldoffWhileArmed)
{
    KickHitTracker tracker;
    tracker.prepare (kRate);

    const auto first = feed (tracker, 0.5f, ms (5));
    ASSERT_EQ (first.size(), 1u);
    feed (tracker, 0.0f, ms (GetParam().gapMs) - ms (5));
    const bool armedBeforeSecond = tracker.armed();

    const auto second = feed (tracker, 0.5f, ms (5));
    EXPECT_EQ (! second.empty(), GetParam().secondOnsetCounts);
    if (! GetParam().secondOnsetCounts)
    {
        EXPECT_TRUE (armedBeforeSecond);
    }
}

INSTANTIATE_TEST_SUITE_P (Gaps, KickHitTrackerHoldoff, ::testing::Values (HoldoffCase { 20.0, false }, HoldoffCase { 60.0, true }));

TEST (KickHitTracker, MedianOfIdenticalHitsIsTheirLength)
{
    KickHitTracker tracker;
    tracker.prepare (kRate);

    int64_t length = 0;
    for (int hit = 0; hit < 6; ++hit)
    {
        length = burst (tracker, 0.5f, ms (150), ms (350));
        ASSERT_GT (length, ms (150));
    }

    EXPECT_EQ (tracker.count(), KickHitTracker::kRingSize);
    EXPECT_EQ (tracker.medianLength(), length);
}

TEST (KickHitTracker, MedianOfTwoIsTheUpperOne)
{
    KickHitTracker tracker;
    tracker.prepare (kRate);

    const auto shortHit = burst (tracker, 0.5f, ms (100), ms (400));
    const auto longHit = burst (tracker, 0.5f, ms (200), ms (300));
    ASSERT_LT (shortHit, longHit);
    EXPECT_EQ (tracker.medianLength(), longHit);
}

TEST (KickHitTracker, WeakHitsDoNotShortenTheTypicalLength)
{
    KickHitTracker tracker;
    tracker.prepare (kRate);

    for (int hit = 0; hit < 3; ++hit)
        burst (tracker, 0.5f, ms (200), ms (300));
    const auto typical = tracker.medianLength();

    // Ghost notes at a fifth of the level: recorded peaks would halve the median.
    for (int hit = 0; hit < 3; ++hit)
        burst (tracker, 0.1f, ms (60), ms (440));

    EXPECT_EQ (tracker.count(), 3);
    EXPECT_EQ (tracker.medianLength(), typical);
}

TEST (KickHitTracker, GhostNotesBetweenHitsNeverReachTheTypicalLength)
{
    KickHitTracker tracker;
    tracker.prepare (kRate);

    burst (tracker, 0.5f, ms (200), ms (300));
    const auto typical = tracker.medianLength();
    for (int bar = 0; bar < 8; ++bar)
    {
        burst (tracker, 0.1f, ms (60), ms (190));
        burst (tracker, 0.1f, ms (60), ms (190));
        burst (tracker, 0.5f, ms (200), ms (300));
    }
    EXPECT_EQ (tracker.medianLength(), typical);
}

// One loud first hit, then the kick plays softer for good (or the detector's high-pass now takes
// most of its level): the typical length must follow the hits that are really there.
TEST (KickHitTracker, TypicalLengthFollowsAKickThatBecameQuieter)
{
    KickHitTracker tracker;
    tracker.prepare (kRate);

    const auto loud = burst (tracker, 0.8f, ms (300), ms (200));
    int64_t quiet = 0;
    for (int hit = 0; hit < KickHitTracker::kQuietRunToFollow + 2; ++hit)
        quiet = burst (tracker, 0.1f, ms (80), ms (420));
    ASSERT_LT (quiet, loud / 2);

    EXPECT_EQ (tracker.medianLength(), quiet);
}

TEST (KickHitTracker, PrepareForgetsHits)
{
    KickHitTracker tracker;
    tracker.prepare (kRate);
    burst (tracker, 0.5f, ms (100), ms (400));
    ASSERT_GT (tracker.medianLength(), 0);

    tracker.prepare (kRate);
    EXPECT_EQ (tracker.medianLength(), 0);
    EXPECT_EQ (tracker.count(), 0);
    EXPECT_FALSE (tracker.inHit());
    EXPECT_FALSE (tracker.armed());
}
} // namespace
} // namespace Thudlantern
