/*
 * Checks how the longest steady run of pitch frames is found and how its frequency is averaged.
 * Short mark strings describe the quality of each frame, so a case reads as a row of cents above a
 * row of marks. The cents and marks decide which frames form the run, while the frequencies only
 * enter the average, which lets the last two tests overwrite them freely.
 */
#include "Analysis/Root/StableSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Thudlantern;

namespace
{
// Frames from a cents sequence; 'u' marks an unreliable frame, 'q' a quiet one, 'm' a murky one
// (clarity below 15 dB), '.' a good one.
std::vector<PitchFrame> framesFrom (const std::vector<double>& cents, const char* marks)
{
    // marks is read at every index of cents, so it needs one character for each value.
    std::vector<PitchFrame> frames;

    for (size_t i = 0; i < cents.size(); ++i)
    {
        PitchFrame frame;
        frame.timeMs = 10.0 * static_cast<double> (i);
        frame.cents = cents[i];
        frame.frequency = 55.0 * std::exp2 (cents[i] / 1200.0);
        // The quiet and murky values are chosen just below what is accepted, while the good ones
        // are well clear of it, so each mark spoils a frame for one reason only.
        frame.rms = marks[i] == 'q' ? 0.0049 : 0.1;
        frame.clarityDb = marks[i] == 'm' ? 14.99 : 30.0;
        frame.unreliable = marks[i] == 'u';
        frames.push_back (frame);
    }

    return frames;
}

struct SegmentCase
{
    const char* name;
    std::vector<double> cents;
    const char* marks;
    bool found;
    // Both ends are inclusive. They are not compared when found is false.
    int first, last;
};
} // namespace

class Segment : public testing::TestWithParam<SegmentCase>
{
};

TEST_P (Segment, Run)
{
    const auto& c = GetParam();
    const auto frames = framesFrom (c.cents, c.marks);
    const auto segment = findStableSegment (frames);

    ASSERT_EQ (segment.found, c.found) << c.name;

    if (c.found)
    {
        EXPECT_EQ (segment.firstFrame, c.first) << c.name;
        EXPECT_EQ (segment.lastFrame, c.last) << c.name;
    }
    else
    {
        // A search without a result must report 0 Hz and not a leftover average.
        EXPECT_EQ (segment.frequency, 0.0) << c.name;
    }
}

// A run needs five good frames within 30 cents. One bad frame in the middle of nine leaves four on
// each side, so nothing is found; merely skipping it would leave eight. At 30.001 cents the first
// four frames are cut off and only frames 4 to 8 are long enough. In the drift case frame 1 cannot
// belong to the winning run, because -21 to 10 spans 31 cents, while frames 2 to 7 stay within 10.
INSTANTIATE_TEST_SUITE_P (
    Cases, Segment,
    testing::Values (
        SegmentCase{ "five steady frames", { 0, 1, 2, 3, 4 }, ".....", true, 0, 4 },
        SegmentCase{ "four steady frames", { 0, 1, 2, 3 }, "....", false, 0, 0 },
        SegmentCase{ "span of exactly 30 cents still counts", { 0, 30, 0, 30, 15 }, ".....", true, 0, 4 },
        SegmentCase{ "span of 30 cents joins", { 0, 0, 0, 0, 30, 30, 30, 30, 30 }, ".........", true, 0, 8 },
        SegmentCase{ "span just over 30 cents splits",
                     { 0, 0, 0, 0, 30.001, 30.001, 30.001, 30.001, 30.001 },
                     ".........",
                     true,
                     4,
                     8 },
        SegmentCase{ "unreliable frame breaks the run", { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, "....u....", false, 0, 0 },
        SegmentCase{ "murky frame breaks the run", { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, "....m....", false, 0, 0 },
        SegmentCase{ "quiet frame breaks the run", { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, "....q....", false, 0, 0 },
        SegmentCase{ "earliest of equally long runs",
                     { 0, 0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100 },
                     "............",
                     true,
                     0,
                     5 },
        SegmentCase{
            "longer later run wins", { 0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100 }, "...........", true, 5, 10 },
        SegmentCase{ "run may start late inside a drift", { -40, -21, 0, 5, 10, 5, 0, 5 }, "........", true, 2, 7 }));

// The root is the geometric mean of the run's estimates, not the arithmetic one.
TEST (Segment, FrequencyIsGeometricMeanOfTheRun)
{
    auto frames = framesFrom ({ 0, 0, 0, 0, 0, 0 }, "u.....");
    // The 10 Hz estimate belongs to the unreliable frame 0. It is far from the others, so letting
    // it into the average would fail the test clearly.
    const double hz[] = { 10.0, 50.0, 51.0, 52.0, 53.0, 56.0 };

    for (size_t i = 0; i < frames.size(); ++i)
        frames[i].frequency = hz[i];

    const auto segment = findStableSegment (frames);

    ASSERT_TRUE (segment.found);
    const double expected = std::pow (50.0 * 51.0 * 52.0 * 53.0 * 56.0, 1.0 / 5.0);
    EXPECT_NEAR (segment.frequency, expected, 1e-12 * expected);
    // The arithmetic mean is 52.4 and the geometric one about 52.36, close enough that only the
    // tight tolerance above tells them apart reliably.
    EXPECT_LT (segment.frequency, (50.0 + 51.0 + 52.0 + 53.0 + 56.0) / 5.0);
}

TEST (Segment, EqualFrequenciesGiveExactlyThatFrequency)
{
    auto frames = framesFrom ({ 0, 0, 0, 0, 0 }, ".....");

    for (auto& frame : frames)
        frame.frequency = 48000.0 / 873.0; // log and exp round trip must not leave the run

    // When all estimates are equal, the run's lowest and highest value coincide, so even a
    // last-digit rounding error would lie outside it. That is why this is compared exactly and not
    // with a tolerance.
    EXPECT_EQ (findStableSegment (frames).frequency, 48000.0 / 873.0);
}
