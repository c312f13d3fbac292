/*
 * Feeds hand-built DisplayReadings to a CurveDisplayState and checks the decision each update
 * returns: what to repaint, which buttons are enabled and which changes to report. The state
 * compares each reading with what it already holds, so the constructor's reading is the baseline
 * and the order of updates matters. Tests about repainting first run settle(), because a fade
 * still in progress would ask for repaints of its own and hide the cause under test. Time comes
 * only from nowMs in the readings.
 */
#include "Editor/Curve/CurveDisplayState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using namespace Thudlantern;
using namespace Thudlantern::Curve;
using Repaint = DisplayDecision::Repaint;

// A display with a usable, quiet sidechain and an idle calibrator, the carve at 55 Hz.
DisplayReadings still()
{
    DisplayReadings r;
    r.status.sidechainUsable = true;
    r.carve = { 55.0, 1.0f, 50.0f, 12.0f };
    r.rootName = "A1";
    return r;
}

// Steps of 1/60 s until the fades have settled.
void settle (CurveDisplayState& state, DisplayReadings r, std::uint32_t& nowMs)
{
    // 180 steps of 17 ms move the clock on by 3060 ms. The readings are a copy, but nowMs is a
    // reference, so the caller carries on from the settled time; a step back to an earlier time
    // would not be a plain next frame.
    for (int i = 0; i < 180; ++i)
    {
        r.nowMs = nowMs += 17;
        state.update (r);
    }
}

TEST (CurveDisplayState, RepaintsAllForWhatTheStripOrCarveShowsAndNothingWhenStill)
{
    struct Case
    {
        const char* what;
        std::function<void (DisplayReadings&)> change;
        Repaint expected;
    };
    const Case cases[] = {
        { "nothing", [] (DisplayReadings&) {}, Repaint::none },
        { "the root", [] (DisplayReadings& r) { r.carve.root = 61.7; }, Repaint::all },
        { "the depth", [] (DisplayReadings& r) { r.carve.depth = 6.0f; }, Repaint::all },
        { "the slope", [] (DisplayReadings& r) { r.carve.slope = 20.0f; }, Repaint::all },
        { "the status", [] (DisplayReadings& r) { r.status.detectionMessage = "ROOT FOUND"; }, Repaint::all },
        { "a detected root", [] (DisplayReadings& r) { r.hasDetectedRoot = true, r.detectedRoot = 58.0f; }, Repaint::all },
        { "a step that may not paint", [] (DisplayReadings& r) { r.render = false, r.carve.depth = 3.0f; }, Repaint::none },
    };
    for (const auto& c : cases)
    {
        // Each case gets its own settled state, so a change made by one row cannot count as a
        // difference in the next.
        CurveDisplayState state (still());
        std::uint32_t now = 0;
        settle (state, still(), now);
        auto r = still();
        r.nowMs = now + 17;
        c.change (r);
        EXPECT_EQ (state.update (r).repaint, c.expected) << c.what;
        if (c.expected == Repaint::all)
        {
            // The same readings 17 ms later must ask for nothing: the first update has to store
            // what it showed, or a single change would repaint on every frame.
            r.nowMs += 17;
            EXPECT_EQ (state.update (r).repaint, Repaint::none) << c.what << ", shown once";
        }
    }
}

TEST (CurveDisplayState, MovingCurvesRepaintOnlyThePlot)
{
    auto r = still();
    CurveDisplayState state (r);
    std::uint32_t now = 0;
    settle (state, r, now);

    auto bass = std::make_unique<BassCoverFrame>();
    for (auto& v : bass->display)
        v = 0.5f;
    bass->valid = true;
    // The reading only points at the frame, which bass keeps alive until the end of the test.
    r.bass = bass.get();
    r.nowMs = now + 17;
    EXPECT_EQ (state.update (r).repaint, Repaint::plot);
    EXPECT_TRUE (state.model().bassVisible);

    // The frame stays the newest one while no new one comes: the curve keeps rising toward it.
    r.bass = nullptr;
    r.nowMs += 17;
    EXPECT_EQ (state.update (r).repaint, Repaint::plot);
}

TEST (CurveDisplayState, ButtonsFollowTheSidechainAndTheCalibrator)
{
    struct Case
    {
        bool usable;
        int calibratorState;
        bool autoStarted;
        bool autoEnabled;
    };
    const Case cases[] = {
        { true, 0, false, true },   // idle: a detection can start
        { true, 1, false, false },  // listening after a click: not again
        { true, 1, true, true },    // listening on its own: a click takes over
        { false, 0, false, false }, // no usable sidechain: neither button
    };
    for (const auto& c : cases)
    {
        auto r = still();
        r.status.sidechainUsable = c.usable;
        r.status.calibratorState = c.calibratorState;
        r.status.autoStarted = c.autoStarted;
        CurveDisplayState state (r);
        // The first update already has to give the right button states, with no earlier change to
        // trigger them. In these four rows auto-detect is enabled when the sidechain is usable and
        // the calibrator is either idle or started by itself, while sub punch follows the
        // sidechain alone.
        const auto d = state.update (r);
        EXPECT_EQ (d.autoDetectEnabled, c.autoEnabled) << c.usable << " " << c.calibratorState << " " << c.autoStarted;
        EXPECT_EQ (d.subPunchEnabled, c.usable);
    }
}

TEST (CurveDisplayState, PunchAndRootNameChangesAreReportedOnce)
{
    auto r = still();
    CurveDisplayState state (r);
    // Nothing differs from the constructor's reading, so the first update must not report a punch
    // change.
    EXPECT_FALSE (state.update (r).punchChanged);

    r.detectionMode = 1;
    auto d = state.update (r);
    EXPECT_TRUE (d.punchChanged);
    EXPECT_TRUE (d.punchSelected);
    EXPECT_FALSE (state.update (r).punchChanged);

    r.rootName = "B1"; // the host moved the root
    EXPECT_TRUE (state.update (r).repaintRootName);
    EXPECT_FALSE (state.update (r).repaintRootName);
}

TEST (CurveDisplayState, NoSidechainStartsDimmedAndSaysSo)
{
    auto r = still();
    r.status.sidechainUsable = false;
    CurveDisplayState state (r);
    EXPECT_TRUE (state.noSidechain());
    EXPECT_EQ (state.status(), kNoSidechainText);
    EXPECT_FLOAT_EQ (state.model().noSidechainAmount, 1.0f); // no fade in from a lit display
    EXPECT_FLOAT_EQ (state.model().inactiveAmount, 1.0f);
}
} // namespace
