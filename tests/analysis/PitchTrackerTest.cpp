#include "Analysis/Root/PitchTracker.h"
#include "Analysis/Snapshot/SpectralPeak.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Thudlantern;

namespace
{
int frameLength (double sampleRate) { return static_cast<int> (sampleRate * 0.12); }

double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

bool isGood (const PitchFrame& frame) { return frame.rms >= 0.005 && frame.clarityDb >= 15.0 && !frame.unreliable; }
} // namespace

// A steady tone: every frame is good and the whole track is one segment. It does not read
// exactly 55 Hz: after the Hann window the frame's own autocorrelation falls faster with the lag
// than the W - L normalisation rises, so r(L) carries a downward tilt that moves its peak a few
// lags early. The tracker keeps that estimator as it is (the calibrator's confidence was fitted on
// it), so the test pins the bias it measures rather than an ideal reading.
struct SteadyToneCase
{
    double sampleRate;
    int expectedFrames;
    double lowCents, highCents; // measured bias of the estimator at 55 Hz, with a small margin
};

class SteadyTone : public testing::TestWithParam<SteadyToneCase>
{
};

TEST_P (SteadyTone, OneSegmentOverAllFramesSlightlySharp)
{
    const auto c = GetParam();
    const auto x = Synthetic::tone (55.0, 1.0, c.sampleRate);
    const auto track = trackPitch (x.data(), static_cast<int> (x.size()), c.sampleRate);

    ASSERT_TRUE (track.ok);
    ASSERT_EQ (static_cast<int> (track.frames.size()), c.expectedFrames);

    for (const auto& frame : track.frames)
    {
        EXPECT_TRUE (isGood (frame)) << "frame at " << frame.timeMs << " ms";
        EXPECT_NEAR (frame.rms, 0.5 / std::sqrt (2.0), 5e-3); // 6.6 cycles per frame: not a whole number
    }

    ASSERT_TRUE (track.segmentFound);
    EXPECT_EQ (track.segmentStartMs, 0.0);
    EXPECT_EQ (track.segmentEndMs, track.frames.back().timeMs);

    const double offset = centsBetween (track.frequency, 55.0);
    std::printf ("55 Hz at %.0f Hz reads %.3f Hz (%+.2f cents)\n", c.sampleRate, track.frequency, offset);
    EXPECT_GE (offset, c.lowCents);
    EXPECT_LE (offset, c.highCents);
}

// Every frame picks lag 799 at 44.1 kHz (+6.1 cents) and lag 870 at 48 kHz (+5.4 cents) where
// 801.8 and 872.7 would be exact.
INSTANTIATE_TEST_SUITE_P (Rates, SteadyTone,
                          testing::Values (SteadyToneCase{ 44100.0, 89, 5.9, 6.3 },
                                           SteadyToneCase{ 48000.0, 89, 5.2, 5.6 }));

// Falling 12 cents per frame: the track follows the glide frame by frame, and since any four
// consecutive frames span more than 30 cents there is no segment.
TEST (PitchTracker, GlideIsFollowedWithoutSegment)
{
    constexpr double kRate = 48000.0;
    constexpr double kCentsPerSecond = -1200.0;
    const auto x = Synthetic::glide (110.0, kCentsPerSecond, 1.0, kRate);
    const auto track = trackPitch (x.data(), static_cast<int> (x.size()), kRate);

    ASSERT_TRUE (track.ok);
    ASSERT_EQ (track.frames.size(), 89u);
    EXPECT_FALSE (track.segmentFound);
    EXPECT_EQ (track.frequency, 0.0);

    for (size_t i = 0; i < track.frames.size(); ++i)
    {
        const auto& frame = track.frames[i];
        // Pitch at the middle of the frame.
        const double expected = 110.0 * std::exp2 (kCentsPerSecond / 1200.0 * (frame.timeMs + 60.0) / 1000.0);
        EXPECT_NEAR (centsBetween (frame.frequency, expected), 0.0, 15.0) << "frame " << i;

        if (i > 0)
        {
            // Unwrapped: the pitch class wraps at A but the cents keep falling.
            const double step = frame.cents - track.frames[i - 1].cents;
            EXPECT_LT (step, 0.0) << "frame " << i;
            EXPECT_GT (step, -25.0) << "frame " << i;
        }
    }
}

TEST (PitchTracker, FiftyCentsPerFrameFallGivesNoSegment)
{
    constexpr double kRate = 44100.0;
    const auto x = Synthetic::glide (118.0, -5000.0, 0.5, kRate);
    const auto track = trackPitch (x.data(), static_cast<int> (x.size()), kRate);

    ASSERT_TRUE (track.ok);
    EXPECT_GT (track.frames.size(), 5u);
    EXPECT_FALSE (track.segmentFound);
}

// The capture length decides the frame count: frames start every hop while a whole frame fits.
struct LengthCase
{
    double sampleRate;
    int extraSamples; // beyond one frame
    bool expectedOk;
    int expectedFrames;
    bool expectedSegment;
};

class CaptureLength : public testing::TestWithParam<LengthCase>
{
};

TEST_P (CaptureLength, FramesAndSegment)
{
    const auto c = GetParam();
    const int n = frameLength (c.sampleRate) + c.extraSamples;
    const auto x = Synthetic::tone (55.0, 2.0, c.sampleRate);
    const auto track = trackPitch (x.data(), n, c.sampleRate);

    EXPECT_EQ (track.ok, c.expectedOk);
    EXPECT_EQ (static_cast<int> (track.frames.size()), c.expectedFrames);
    EXPECT_EQ (track.segmentFound, c.expectedSegment);

    if (c.expectedSegment)
        EXPECT_EQ (track.segmentEndMs, track.frames.back().timeMs);
    else
        EXPECT_EQ (track.frequency, 0.0);
}

// Above 48 kHz the capture is tracked at a fraction of its rate; the frames still cover the same
// stretch of capture.
INSTANTIATE_TEST_SUITE_P (Lengths, CaptureLength,
                          testing::Values (LengthCase { 44100.0, -1, false, 0, false },           // shorter than a frame
                                           LengthCase { 48000.0, -1, false, 0, false },           //
                                           LengthCase { 96000.0, -1, false, 0, false },           //
                                           LengthCase { 384000.0, -1, false, 0, false },          //
                                           LengthCase { 44100.0, 0, true, 1, false },             // exactly one frame
                                           LengthCase { 96000.0, 0, true, 1, false },             //
                                           LengthCase { 48000.0, 4 * 480 - 1, true, 4, false },   // four good frames
                                           LengthCase { 96000.0, 4 * 960 - 1, true, 4, false },   //
                                           LengthCase { 384000.0, 4 * 3840 - 1, true, 4, false }, //
                                           LengthCase { 48000.0, 4 * 480, true, 5, true },        // five good frames
                                           LengthCase { 44100.0, 4 * 441, true, 5, true },        //
                                           LengthCase { 96000.0, 4 * 960, true, 5, true },        //
                                           LengthCase { 384000.0, 4 * 3840, true, 5, true },      //
                                           LengthCase { 44100.0, 44100, true, 101, true },        // starts stop after one second
                                           LengthCase { 384000.0, 384000, true, 101, true }));

TEST (PitchTracker, NoSamplesIsNotOk)
{
    const float sample = 0.0f;
    EXPECT_FALSE (trackPitch (nullptr, 48000, 48000.0).ok);
    EXPECT_FALSE (trackPitch (&sample, 0, 48000.0).ok);
    EXPECT_FALSE (trackPitch (&sample, 1, 0.0).ok);
}

// At absurd rates the frame still holds a few samples but lag 0 must never be taken for a period.
TEST (PitchTracker, TinySampleRateGivesFiniteFrames)
{
    const auto x = Synthetic::tone (10.0, 3.0, 100.0);
    const auto track = trackPitch (x.data(), static_cast<int> (x.size()), 100.0);

    ASSERT_TRUE (track.ok);
    ASSERT_FALSE (track.frames.empty());

    for (const auto& frame : track.frames)
    {
        EXPECT_TRUE (std::isfinite (frame.frequency));
        EXPECT_TRUE (std::isfinite (frame.cents));
        EXPECT_TRUE (std::isfinite (frame.clarityDb));
    }
}

// Tracking ends with the first frame below the floor, which is still part of the track.
TEST (PitchTracker, FirstQuietFrameIsKeptThenTrackingStops)
{
    constexpr double kRate = 48000.0;
    auto x = Synthetic::tone (55.0, 1.0, kRate);
    std::fill (x.begin() + static_cast<long> (0.3 * kRate), x.end(), 0.0f);

    const auto track = trackPitch (x.data(), static_cast<int> (x.size()), kRate);

    ASSERT_TRUE (track.ok);
    ASSERT_GE (track.frames.size(), 2u);
    EXPECT_LT (track.frames.back().rms, 0.005);

    for (size_t i = 0; i + 1 < track.frames.size(); ++i)
        EXPECT_GE (track.frames[i].rms, 0.005) << "frame " << i;

    // The tone ends at 300 ms, so frames starting up to about 300 ms still hold some of it.
    EXPECT_GT (track.frames.back().timeMs, 250.0);
    EXPECT_LE (track.frames.back().timeMs, 300.0);
    ASSERT_TRUE (track.segmentFound);
    EXPECT_LT (track.segmentEndMs, track.frames.back().timeMs);
}

// The spectral estimator's edge test on one frame: a peak on a band edge is trusted only when the
// spectrum falls away beyond it and the refined frequency stays inside 30 to 120 Hz.
struct EdgeCase
{
    const char* name;
    double binPosition; // tone frequency in bins, relative to the band edges below
    bool fromHighEdge;
    int expectedPeakOffset; // expected peak bin relative to the edge
    bool expectedEdgeFlag;
};

class SpectralEdge : public testing::TestWithParam<EdgeCase>
{
};

TEST_P (SpectralEdge, Flag)
{
    constexpr double kRate = 48000.0;
    const auto c = GetParam();
    const int length = frameLength (kRate);
    SpectralPeak peak (length, kRate);
    const double binWidth = kRate / peak.fftSize();
    const int edge = c.fromHighEdge ? peak.highBin() : peak.lowBin();
    const double frequency = (edge + c.binPosition) * binWidth;

    const auto x = Synthetic::tone (frequency, 0.2, kRate);
    std::vector<float> windowed (static_cast<size_t> (length));

    for (int k = 0; k < length; ++k)
        windowed[static_cast<size_t> (k)] = static_cast<float> (
            (0.5 - 0.5 * std::cos (Synthetic::kTwoPi * k / (length - 1))) * x[static_cast<size_t> (k)]);

    const auto estimate = peak.estimate (windowed.data());

    EXPECT_EQ (estimate.peakBin, edge + c.expectedPeakOffset) << c.name << " at " << frequency << " Hz";
    EXPECT_EQ (estimate.atEdge, c.expectedEdgeFlag) << c.name << " at " << frequency << " Hz";
}

// At 48 kHz the band runs from bin 5 (29.3 Hz) to bin 21 (123 Hz) of an 8192-point transform.
INSTANTIATE_TEST_SUITE_P (Bins, SpectralEdge,
                          testing::Values (EdgeCase{ "tone below the band, lo-1 larger than lo", -0.9, false, 0, true },
                                           EdgeCase{ "tone just inside lo, refined above 30 Hz", 0.3, false, 0, false },
                                           EdgeCase{ "tone in the middle of the band", 4.4, false, 4, false },
                                           EdgeCase{ "tone above the band, hi+1 larger than hi", 0.9, true, 0, true }));

// A kick tail below 30 Hz peaks on the low band edge in every frame: nothing in it is trusted.
TEST (PitchTracker, ToneBelowTheBandIsUnreliable)
{
    constexpr double kRate = 48000.0;
    const auto x = Synthetic::tone (24.0, 1.0, kRate);
    const auto track = trackPitch (x.data(), static_cast<int> (x.size()), kRate);

    ASSERT_TRUE (track.ok);

    for (const auto& frame : track.frames)
        EXPECT_TRUE (frame.unreliable) << "frame at " << frame.timeMs << " ms";

    EXPECT_FALSE (track.segmentFound);
}
