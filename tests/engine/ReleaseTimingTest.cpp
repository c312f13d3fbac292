/*
 * Checks how a release time follows the tempo: resolveTempo picks a usable BPM and remembers it
 * through its last argument, and syncedReleaseMs turns a BPM and a division index into
 * milliseconds.
 */
#include "Engine/ReleaseTiming.h"

#include <gtest/gtest.h>

#include <limits>

namespace Thudlantern
{
namespace
{
constexpr int k1_16 = 0, k1_16T = 1, k1_8 = 3, k1_8D = 5;

TEST (ResolveTempo, HostTempoThenLastThenDefault)
{
    double last = 120.0;
    EXPECT_DOUBLE_EQ (resolveTempo (true, 90.0, last), 90.0);
    EXPECT_DOUBLE_EQ (last, 90.0);

    // The host stops reporting tempo, or reports nonsense: keep the last one.
    EXPECT_DOUBLE_EQ (resolveTempo (false, 0.0, last), 90.0);
    EXPECT_DOUBLE_EQ (resolveTempo (true, -5.0, last), 90.0);
    EXPECT_DOUBLE_EQ (resolveTempo (true, std::numeric_limits<double>::quiet_NaN(), last), 90.0);

    // A remembered tempo of 0 is no usable fallback either, so 120 is returned and also written
    // back.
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
    // A beat at 120 BPM lasts 60000 / 120 = 500 ms, so a dotted eighth, 0.75 of a beat, gives 375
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
} // namespace
} // namespace Thudlantern
