/*
 * Feeds hand-made pitch tracks to rootResultFromTrack and checks the status, confidence, text and
 * note position that come back. A track starts as a list of cents values turned into evenly spaced
 * frames; marking a segment on it afterwards opens the path to a found root, and leaving it
 * unmarked forces the choice of a failure reason. The two numeric helpers behind those decisions,
 * rootConfidence and glideFraction, are also tested directly, so a failure can be traced to the
 * formula or to the logic around it.
 */
#include "Analysis/Root/RootResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Thudlantern;

namespace
{
// Cents are measured from 55 Hz, so 0 gives 55 Hz and 1200 gives 110 Hz. The default level and
// clarity are high enough that neither stands in the way of a result.
PitchFrame frame (double timeMs, double cents, double rms = 0.1, double clarityDb = 15.0)
{
    PitchFrame f;
    f.timeMs = timeMs;
    f.cents = cents;
    f.frequency = 55.0 * std::exp2 (cents / 1200.0);
    f.rms = rms;
    f.clarityDb = clarityDb;
    return f;
}

// Frames are 10 ms apart from time 0. An empty list leaves the track not ok, and the segment
// fields are not touched here, so a test that wants a found root must call markSegment afterwards.
PitchTrack trackFromCents (const std::vector<double>& cents, double rms = 0.1)
{
    PitchTrack track;
    track.ok = !cents.empty();

    for (size_t i = 0; i < cents.size(); ++i)
        track.frames.push_back (frame (10.0 * static_cast<double> (i), cents[i], rms));

    return track;
}

// A found segment over frames first..last of the track at the given root.
void markSegment (PitchTrack& track, int first, int last, double frequency)
{
    track.segmentFound = true;
    // The root is set independently of the frames' cents, so a test can move the root without
    // changing the spread, or the reverse.
    track.frequency = frequency;
    track.segmentStartMs = track.frames[static_cast<size_t> (first)].timeMs;
    track.segmentEndMs = track.frames[static_cast<size_t> (last)].timeMs;
}
} // namespace

TEST (RootConfidence, LogisticInSpreadAndClarity)
{
    // Results are whole percentages, so the curve's far ends can be compared with exactly 100 and
    // 0. At 15 dB a spread of 0, 10 and 26 cents gives 93, 67 and 8, while 25 dB more clarity
    // lifts 93 to 100.
    EXPECT_EQ (rootConfidence (0.0, 15.0), 93);
    EXPECT_EQ (rootConfidence (10.0, 15.0), 67);
    EXPECT_EQ (rootConfidence (26.0, 15.0), 8);
    EXPECT_EQ (rootConfidence (0.0, 40.0), 100);
    EXPECT_EQ (rootConfidence (100.0, 5.0), 0);
}

// Success: the spread and the mean clarity come from the segment's frames only.
TEST (RootResult, SuccessReportsConfidenceAndNote)
{
    // Frames 2 to 6 are level, so their spread is 0 and the result must equal rootConfidence (0,
    // 15) = 93. Counting the 300, 200 or 900 at the ends would push it far down.
    auto track = trackFromCents ({ 300, 200, 0, 0, 0, 0, 0, 900 });
    track.frames[0].clarityDb = 60.0; // outside the segment: must not raise the confidence
    track.frames[7].clarityDb = 60.0;
    markSegment (track, 2, 6, 55.0);

    const auto result = rootResultFromTrack (track, 80.0);

    EXPECT_EQ (result.status, CalibrationResultForUI::kRootFound);
    EXPECT_EQ (result.confidence, 93);
    EXPECT_EQ (result.statusText, "93% SURE KICK ROOT = A1");
    // The note index counts semitones up from C, so A is 9, and octave 1 has index 0. 55 Hz is A1
    // exactly, which leaves no tuning offset.
    EXPECT_EQ (result.rootIndex, 9);
    EXPECT_EQ (result.octIndex, 0);
    EXPECT_NEAR (result.tuneSemitones, 0.0f, 1e-5f);
    EXPECT_FALSE (result.hasStrongest); // a found root needs no fallback position
}

TEST (RootResult, SpreadOfExactly26CentsIsStillNarrow)
{
    struct Case
    {
        double spread;
        int status;
        int confidence;
    };

    // 26.0 and 26.001 both round to 8 percent, so this pair shows that the status is decided by
    // the spread itself and not by the rounded confidence.
    for (const auto c : { Case{ 26.0, CalibrationResultForUI::kRootFound, 8 },
                          Case{ 26.001, CalibrationResultForUI::kRootFoundWide, 8 },
                          Case{ 30.0, CalibrationResultForUI::kRootFoundWide, 4 },
                          Case{ 10.0, CalibrationResultForUI::kRootFound, 67 } })
    {
        // Alternating between two values keeps the lowest and highest cents exactly c.spread
        // apart.
        auto track = trackFromCents ({ 0, c.spread, 0, c.spread, 0 });
        // The note name follows this frequency, A#1, even though the frames themselves lie around
        // 55 Hz, which is A1.
        markSegment (track, 0, 4, 58.27);

        const auto result = rootResultFromTrack (track);

        EXPECT_EQ (result.status, c.status) << c.spread;
        EXPECT_EQ (result.confidence, c.confidence) << c.spread;
        EXPECT_EQ (result.statusText, juce::String (c.confidence) + "% SURE KICK ROOT = A#1") << c.spread;
    }
}

// B0 and C4 widened by a quarter tone bound the roots that count as found.
TEST (RootResult, AcceptedFrequencyRange)
{
    struct Case
    {
        double frequency;
        bool found;
    };

    // B0 is 30.868 Hz and a quarter tone below it is about 29.989; C4 is 261.626 Hz and a quarter
    // tone above it is about 269.29. Each pair of cases brackets one of these limits closely.
    for (const auto c : { Case{ 29.98, false }, Case{ 29.995, true }, Case{ 269.28, true }, Case{ 269.30, false } })
    {
        auto track = trackFromCents ({ 0, 0, 0, 0, 0 });
        markSegment (track, 0, 4, c.frequency);

        const auto result = rootResultFromTrack (track);

        // This comparison relies on the order of the status values: both found statuses must stay
        // at or below kRootFoundWide and the failures above it.
        EXPECT_EQ (result.status <= CalibrationResultForUI::kRootFoundWide, c.found) << c.frequency;
        EXPECT_EQ (result.statusText.isNotEmpty(), c.found) << c.frequency;
    }
}

// Without a usable segment the first matching reason wins, in this order.
struct FailureCase
{
    const char* name;
    std::vector<double> cents;
    double rms;
    // In the order they are tried: 2 is too few frames, 3 too quiet, 4 gliding, 5 too wide a range
    // of cents, and 6 when none of these applies.
    int status;
};

class RootFailure : public testing::TestWithParam<FailureCase>
{
};

TEST_P (RootFailure, Status)
{
    const auto& c = GetParam();
    const auto track = trackFromCents (c.cents, c.rms);
    // No strongest frequency is passed, so a failure has no position to offer and hasStrongest
    // must stay false.
    const auto result = rootResultFromTrack (track);

    EXPECT_EQ (result.status, c.status) << c.name;
    EXPECT_TRUE (result.statusText.isEmpty()) << c.name;
    EXPECT_EQ (result.confidence, 0) << c.name;
    EXPECT_FALSE (result.hasStrongest) << c.name;
}

// Several cases meet two conditions at once to pin the order. In the three-in-four case six of
// eight steps rise, 0.75, which is a glide; the 400 cent zigzag rises in only four of seven, about
// 0.57, so it falls through to the range test. The narrow wobble ends where it began, which makes
// its glide fraction 0, and its range of 50 cents is small, so only the last reason is left.
INSTANTIATE_TEST_SUITE_P (
    Order, RootFailure,
    testing::Values (
        FailureCase{ "no frames", {}, 0.1, 2 }, FailureCase{ "four frames", { 0, 0, 0, 0 }, 0.1, 2 },
        FailureCase{ "four quiet gliding frames: too few comes first", { 0, 500, 1000, 1500 }, 0.001, 2 },
        FailureCase{ "quiet", { 0, 0, 0, 0, 0, 0 }, 0.0199, 3 },
        FailureCase{ "quiet gliding: quiet comes first", { 0, -50, -100, -150, -200, -250, -300, -350 }, 0.01, 3 },
        FailureCase{ "eight frames falling", { 0, -50, -100, -150, -200, -250, -300, -350 }, 0.1, 4 },
        FailureCase{ "seven frames falling are too few for a glide", { 0, -10, -20, -30, -40, -50, -60 }, 0.1, 6 },
        FailureCase{ "three steps in four agree", { 0, 10, 20, 30, 25, 35, 45, 55, 50 }, 0.1, 4 },
        FailureCase{ "mostly rising but wide", { 0, 400, 0, 400, 0, 400, 0, 400 }, 0.1, 5 },
        FailureCase{ "range of exactly 300 cents", { 0, 300, 0, 300, 0, 300, 0, 150 }, 0.1, 5 },
        FailureCase{ "wobbling in a narrow range", { 0, 50, 0, 50, 0, 50, 0, 50, 0 }, 0.1, 6 }));

TEST (RootResult, SegmentOutsideTheRangeFallsBackToTheFrames)
{
    auto track = trackFromCents ({ 0, 0, 0, 0, 0, 0 });
    // 20 Hz lies below the accepted range, so the segment is treated as if none had been found.
    // The six level, loud frames then match no specific reason.
    markSegment (track, 0, 5, 20.0);

    EXPECT_EQ (rootResultFromTrack (track).status, CalibrationResultForUI::kNoStableSegment);
}

TEST (RootResult, FailureCarriesTheStrongestFrequencyAsPosition)
{
    // Three frames are too few for a root, yet the second argument still gives a position to show.
    // 65.40639 Hz is C2, so the octave index is one higher than for A1.
    const auto result = rootResultFromTrack (trackFromCents ({ 0, 0, 0 }), 65.40639);

    EXPECT_EQ (result.status, CalibrationResultForUI::kTooFewFrames);
    EXPECT_TRUE (result.hasStrongest);
    EXPECT_EQ (result.rootIndex, 0); // C2
    EXPECT_EQ (result.octIndex, 1);
    EXPECT_NEAR (result.tuneSemitones, 0.0f, 1e-4f);
    EXPECT_TRUE (result.statusText.isEmpty());
}

TEST (GlideFraction, CountsOnlyRealStepsAgainstTheOverallDirection)
{
    // The fraction is the number of steps that go the same way as last minus first, divided by the
    // number of steps that count.
    auto glide = [] (std::vector<double> cents) { return glideFraction (trackFromCents (cents).frames); };

    // With fewer than two frames there is no step at all, and the result must be 0 and not a
    // division by zero.
    EXPECT_EQ (glide ({}), 0.0);
    EXPECT_EQ (glide ({ 5 }), 0.0);
    EXPECT_EQ (glide ({ 0, 100, 0 }), 0.0);           // ends where it started
    // Two of the five steps move and both rise, giving 2 / 2. Counting the flat ones would give 2
    // / 5.
    EXPECT_EQ (glide ({ 0, 0, 0, 10, 10, 20 }), 1.0); // flat steps are not counted
    EXPECT_EQ (glide ({ 0, 10, 5, 15 }), 2.0 / 3.0);
    // The steps are -10, +15 and -20 with an overall change of -15, so two of three agree.
    EXPECT_EQ (glide ({ 0, -10, 5, -15 }), 2.0 / 3.0);                // falling overall
    EXPECT_EQ (glide ({ 0, 1e-7, 2e-7, 3e-7, 4e-7, 5e-7, 20 }), 1.0); // sub-threshold steps ignored
}
