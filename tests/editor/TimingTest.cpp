#include "Editor/Timing/FramePacer.h"
#include "Editor/Timing/SyncDivision.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
// Drawn frames among `blanks` vertical blanks at a steady rate, after the pacer has settled.
int drawnFrames (FramePacer& pacer, double hz, int blanks, double start = 0.0)
{
    for (int i = 0; i < 30; ++i) // settle: fill the interval ring
        pacer.shouldRenderFrame (start + i / hz);
    int drawn = 0;
    for (int i = 30; i < 30 + blanks; ++i)
        drawn += pacer.shouldRenderFrame (start + i / hz) ? 1 : 0;
    return drawn;
}

TEST (FramePacer, DrawsAboutSixtyFramesAtCommonRefreshRates)
{
    struct Case
    {
        double hz;
        int every; // one blank in `every` is drawn
    };
    // 90 Hz gives 1.5 blanks per frame, which rounds away from zero to 2.
    for (const auto c : { Case { 60, 1 }, Case { 75, 1 }, Case { 90, 2 }, Case { 120, 2 }, Case { 144, 2 }, Case { 240, 4 } })
    {
        FramePacer pacer;
        EXPECT_EQ (drawnFrames (pacer, c.hz, 240), 240 / c.every) << c.hz << " Hz";
        EXPECT_EQ (pacer.divisor(), c.every) << c.hz << " Hz";
    }
}

TEST (FramePacer, SameTimestampGetsTheSameAnswer)
{
    FramePacer pacer;
    drawnFrames (pacer, 120.0, 10);
    const double t = 40.0 / 120.0;
    const bool first = pacer.shouldRenderFrame (t);
    EXPECT_EQ (pacer.shouldRenderFrame (t), first);
    EXPECT_EQ (pacer.shouldRenderFrame (t), first);
    // ... and the repeat did not count as a blank: the next one flips the decision.
    EXPECT_NE (pacer.shouldRenderFrame (t + 1.0 / 120.0), first);
}

TEST (FramePacer, StalledFramesStayOutOfTheMedian)
{
    FramePacer pacer;
    double t = 0.0;
    for (int i = 0; i < 30; ++i)
        pacer.shouldRenderFrame (t += 1.0 / 144.0);
    // A run of stalls (the window hidden for 100 ms at a time) and near-duplicates.
    for (int i = 0; i < 20; ++i)
    {
        pacer.shouldRenderFrame (t += 0.1);
        pacer.shouldRenderFrame (t += 0.001);
    }
    EXPECT_EQ (pacer.divisor(), 2);
}

TEST (FramePacer, DrawsEveryBlankBeforeItKnowsTheRate)
{
    FramePacer pacer;
    EXPECT_TRUE (pacer.shouldRenderFrame (5.0));
    EXPECT_TRUE (pacer.shouldRenderFrame (5.5)); // too long to be an interval
}

TEST (VBlankDispatcher, OneTimePerBlankForEveryDisplay)
{
    double now = 1.0;
    VBlankDispatcher dispatcher ([&] { return now; });
    FramePacer pacer;
    std::vector<bool> curve, row;
    dispatcher.add ([&] (double t) { curve.push_back (pacer.shouldRenderFrame (t)); });
    const int rowHandle = dispatcher.add ([&] (double t) { row.push_back (pacer.shouldRenderFrame (t)); });
    for (int i = 0; i < 60; ++i)
    {
        dispatcher.blank();
        now += 1.0 / 120.0;
    }
    EXPECT_EQ (curve, row);
    // Two displays, one pacer: still every second blank at 120 Hz, not every fourth.
    EXPECT_EQ (std::count (curve.begin() + 30, curve.end(), true), 15);

    dispatcher.remove (rowHandle);
    dispatcher.blank();
    EXPECT_EQ (row.size(), 60u);
    EXPECT_EQ (curve.size(), 61u);
}

TEST (SyncDivision, TimesAtOneHundredTwentyBpm)
{
    const float expected[] = { 125.0f, 83.333336f, 187.5f, 250.0f, 166.66667f, 375.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR (divisionToMs (i, 120.0), expected[i], 0.001f) << kDivisionNames[(size_t) i];
}

TEST (SyncDivision, FollowsThePublishedTempoAndFallsBackTo120)
{
    EXPECT_FLOAT_EQ (divisionToMs (3, 90.0), 333.33334f);
    for (double bad : { 0.0, -10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        EXPECT_FLOAT_EQ (divisionToMs (3, bad), 250.0f) << bad;
}

TEST (SyncDivision, NearestDivisionPrefersTheLowerIndexOnATie)
{
    struct Case
    {
        float ms;
        int index;
    };
    for (const auto c : { Case { 0, 1 }, Case { 125, 0 }, Case { 312.5f, 3 }, Case { 180, 2 }, Case { 250, 3 }, Case { 1000, 5 } })
        EXPECT_EQ (nearestDivision (c.ms, 120.0), c.index) << c.ms;
}
} // namespace
} // namespace Thudlantern
