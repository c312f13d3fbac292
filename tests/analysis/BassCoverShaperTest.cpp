#include "Analysis/Spectrum/BassCoverShaper.h"
#include "Analysis/Spectrum/DisplayTilt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using namespace Thudlantern;

class BassCoverShaperTest : public testing::Test
{
protected:
    // A flat bass frame whose tilt-weighted peak sits at the top of the axis.
    void setFlat (float magnitude, double seconds = 0.01)
    {
        for (float& m : frame->magnitudes)
            m = magnitude;
        frame->peak = magnitude;
        frame->level = 0.5f;
        frame->secondsSinceLast = seconds;
        frame->valid = true;
    }

    double weighted (float magnitude) const { return magnitude * displayTiltWeight (kDisplayPoints - 1); }

    std::unique_ptr<LiveSpectrumFrame> frame = std::make_unique<LiveSpectrumFrame>();
    std::unique_ptr<BassCoverFrame> cover = std::make_unique<BassCoverFrame>();
    BassCoverShaper shaper;
};

TEST_F (BassCoverShaperTest, HeldPeakSitsAtEightyFivePercentAndCurveSpansFortyDb)
{
    setFlat (2.0f);
    shaper.shape (*frame, *cover);
    ASSERT_TRUE (cover->valid);
    EXPECT_FLOAT_EQ (cover->peak, 2.0f);
    EXPECT_NEAR (cover->display[kDisplayPoints - 1], 0.85f, 1e-5f);
    EXPECT_FLOAT_EQ (cover->linear[100], 1.0f);

    // Point 825 (60 Hz, no tilt) lies 13.7 dB below the tilted top: 0.85 − 13.7 / 40.
    EXPECT_NEAR (cover->display[825], 0.85 + displayTiltDb (825) / 40.0 - displayTiltDb (2047) / 40.0, 1e-5);
}

TEST_F (BassCoverShaperTest, ClampsToTheDisplayRange)
{
    setFlat (1.0f);
    shaper.shape (*frame, *cover);

    // After a long gap the held peak has decayed far below a frame that is
    // only slightly quieter: that frame rises past the top and is clipped.
    setFlat (0.99f, 10.0);
    frame->magnitudes[1001] = 1.0e-6f; // 120 dB down: at the bottom
    frame->magnitudes[1002] = 0.0f;    // floored, not -inf
    shaper.shape (*frame, *cover);
    EXPECT_FLOAT_EQ (cover->display[kDisplayPoints - 1], 1.0f);
    EXPECT_FLOAT_EQ (cover->display[1001], 0.0f);
    EXPECT_FLOAT_EQ (cover->display[1002], 0.0f);
    EXPECT_FLOAT_EQ (cover->linear[1002], 0.0f);
}

TEST_F (BassCoverShaperTest, HeldPeakDecaysUnlessExceeded)
{
    setFlat (1.0f, 1.0);
    shaper.shape (*frame, *cover);
    EXPECT_NEAR (shaper.getHeldWeightedPeak(), weighted (1.0f), 1e-4);

    // Slightly lower than held but above the decayed value: still decays.
    setFlat (0.9f, 1.0);
    shaper.shape (*frame, *cover);
    EXPECT_NEAR (shaper.getHeldWeightedPeak(), weighted (1.0f) * std::exp (-0.25), 1e-4);

    setFlat (2.0f, 1.0);
    shaper.shape (*frame, *cover);
    EXPECT_NEAR (shaper.getHeldWeightedPeak(), weighted (2.0f), 1e-4);
}

TEST_F (BassCoverShaperTest, NoUsableSignalGivesAnInvalidCoverAndKeepsTheHeldPeak)
{
    setFlat (1.0f);
    shaper.shape (*frame, *cover);
    const float held = shaper.getHeldWeightedPeak();

    frame->level = 0.0009f;
    shaper.shape (*frame, *cover);
    EXPECT_FALSE (cover->valid);

    setFlat (1.0f);
    frame->valid = false;
    shaper.shape (*frame, *cover);
    EXPECT_FALSE (cover->valid);
    EXPECT_EQ (shaper.getHeldWeightedPeak(), held);

    shaper.reset();
    EXPECT_EQ (shaper.getHeldWeightedPeak(), 0.0f);
}
} // namespace
