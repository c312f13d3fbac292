/*
 * Checks how the release time is chosen: a tempo is resolved first, a note division turns it into
 * milliseconds, and the sync switch decides between that time and the knob. The last tempo and
 * last sync state belong to the caller and are updated through references, so the order of calls
 * matters.
 */
#include "Engine/ReleaseTiming.h"

#include <gtest/gtest.h>

#include <limits>

namespace Thudlantern
{
namespace
{
constexpr int k1_16 = 0, k1_16T = 1, k1_8 = 3, k1_8D = 5;
constexpr float kRangeMin = 12.0f, kRangeMax = 375.0f;

TEST (ResolveTempo, HostTempoThenLastThenDefault)
{
    double last = 120.0;
    EXPECT_DOUBLE_EQ (resolveTempo (true, 90.0, last), 90.0);
    EXPECT_DOUBLE_EQ (last, 90.0);

    // The host stops reporting tempo, or reports nonsense: keep the last one.
    EXPECT_DOUBLE_EQ (resolveTempo (false, 0.0, last), 90.0);
    EXPECT_DOUBLE_EQ (resolveTempo (true, -5.0, last), 90.0);
    EXPECT_DOUBLE_EQ (resolveTempo (true, std::numeric_limits<double>::quiet_NaN(), last), 90.0);

    // An unusable remembered tempo falls back to 120, and the fallback is stored too.
    double broken = 0.0;
    EXPECT_DOUBLE_EQ (resolveTempo (false, 0.0, broken), 120.0);
    EXPECT_DOUBLE_EQ (broken, 120.0);
}

struct SyncCase
{
    double bpm;
    int division;
    float expectedMs;
};

TEST (SyncedReleaseMs, BeatTable)
{
    // At 120 BPM a beat lasts 500 ms, so the dotted eighth, three quarters of a beat, gives 375
    // ms.
    const SyncCase cases[] = {
        { 120.0, k1_8D, 375.0f },
        { 60.0, k1_8D, 750.0f },
        { 120.0, k1_16, 125.0f },
        { 120.0, k1_16T, 250.0f / 3.0f },
        { 120.0, k1_8, 250.0f },
        { 120.0, 99, 375.0f }, // indices beyond the table take its last entry
    };

    for (const auto& c : cases)
        EXPECT_NEAR (syncedReleaseMs (c.bpm, c.division), c.expectedMs, 1.0e-3f) << c.bpm << " BPM, division " << c.division;
}

struct ReleaseCase
{
    const char* name;
    bool syncOn;
    bool lastSyncOn;
    double bpm;
    float parameterMs;
    float expectedMs;
    bool expectWrite;
};

TEST (ResolveRelease, SyncStatesAndRanges)
{
    // While sync is on, the knob range does not apply, only the 10 s ceiling: 1 BPM would give
    // 45000 ms. On switching off, the synced time is limited to the knob range and handed over, so
    // 750 ms becomes 375 ms.
    const ReleaseCase cases[] = {
        { "sync_120", true, true, 120.0, 50.0f, 375.0f, false },
        { "sync_60_beyond_knob_range", true, true, 60.0, 50.0f, 750.0f, false },
        { "sync_very_slow_clamps_to_10s", true, false, 1.0, 50.0f, 10000.0f, false },
        { "switched_off_at_60_keeps_knob_max", false, true, 60.0, 50.0f, 375.0f, true },
        { "switched_off_at_240", false, true, 240.0, 50.0f, 187.5f, true },
        { "off_uses_parameter", false, false, 60.0, 50.0f, 50.0f, false },
    };

    for (const auto& c : cases)
    {
        // A local copy is needed because the call overwrites it with the current sync state.
        bool last = c.lastSyncOn;
        const auto decision = resolveRelease (c.syncOn, last, c.bpm, k1_8D, c.parameterMs, kRangeMin, kRangeMax);
        EXPECT_NEAR (decision.releaseMs, c.expectedMs, 1.0e-3f) << c.name;
        EXPECT_EQ (decision.writeReleaseParameter, c.expectWrite) << c.name;
        EXPECT_EQ (last, c.syncOn) << c.name;
    }
}

TEST (ResolveRelease, WritesParameterOnlyOnTheBlockSyncTurnsOff)
{
    bool last = true;
    // This call also sets last to false, which is why the next one sees no switch and writes
    // nothing.
    EXPECT_TRUE (resolveRelease (false, last, 60.0, k1_8D, 50.0f, kRangeMin, kRangeMax).writeReleaseParameter);
    EXPECT_FALSE (resolveRelease (false, last, 60.0, k1_8D, 375.0f, kRangeMin, kRangeMax).writeReleaseParameter);
}
} // namespace
} // namespace Thudlantern
