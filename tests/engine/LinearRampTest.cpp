/*
 * Checks the linear ramp on its own and the output mix built on it. The ramp tests count steps and
 * read values while a target changes midway; the mix tests measure how long a bypass fade lasts
 * after prepare and setTargets, then check the static mix formula at its four corner gains.
 */
#include "Engine/LinearRamp.h"
#include "Engine/OutputMix.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Thudlantern
{
namespace
{
struct RampCase
{
    double sampleRate;
    int expectedSteps;
};

std::ostream& operator<< (std::ostream& os, const RampCase& c) { return os << c.sampleRate << " Hz"; }

class OutputRampLength : public ::testing::TestWithParam<RampCase> {};

// The float ramp time (0.019999999552965164 s) loses a step against 0.02 s.
TEST_P (OutputRampLength, ReachesTargetExactlyOnTheLastStep)
{
    OutputMix mix;
    mix.prepare (GetParam().sampleRate, false, false);
    EXPECT_EQ (mix.bypass().getStepsToTarget(), GetParam().expectedSteps);

    mix.setTargets (true, false);
    int steps = 0;
    float value = 0.0f;
    // The call that returns 1 ends the loop before being counted, hence steps + 1 below: at 48000
    // Hz the loop leaves with 958. The limit ends the test if the value never lands on exactly 1.
    while ((value = mix.next().bypass) != 1.0f && steps < 100000)
        ++steps;

    EXPECT_EQ (steps + 1, GetParam().expectedSteps);
}

INSTANTIATE_TEST_SUITE_P (Rates, OutputRampLength,
                          ::testing::Values (RampCase { 44100.0, 881 }, RampCase { 48000.0, 959 }, RampCase { 96000.0, 1919 }));

TEST (LinearRamp, RetargetMidwayStartsAFullRampFromTheCurrentValue)
{
    LinearRamp ramp;
    ramp.reset (10);
    ramp.setTargetValue (1.0f);
    for (int i = 0; i < 5; ++i)
        ramp.getNextValue();
    EXPECT_FLOAT_EQ (ramp.getCurrentValue(), 0.5f);

    ramp.setTargetValue (0.0f);
    // A tenth of the remaining distance of 0.5, so the ramp neither jumps nor keeps its old slope.
    EXPECT_FLOAT_EQ (ramp.getNextValue(), 0.45f);
    for (int i = 0; i < 8; ++i)
        ramp.getNextValue();
    EXPECT_TRUE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getNextValue(), 0.0f);
    EXPECT_FALSE (ramp.isSmoothing());
}

TEST (LinearRamp, ZeroStepsJumps)
{
    LinearRamp ramp;
    ramp.reset (0);
    ramp.setTargetValue (1.0f);
    EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
    EXPECT_FALSE (ramp.isSmoothing());
}

TEST (OutputMix, EndPointsAreExact)
{
    const float dry = 0.7f, wet = 0.2f;
    EXPECT_EQ (OutputMix::mix (dry, wet, { 0.0f, 0.0f }), wet);
    EXPECT_FLOAT_EQ (OutputMix::mix (dry, wet, { 1.0f, 0.0f }), dry - wet);
    EXPECT_EQ (OutputMix::mix (dry, wet, { 0.0f, 1.0f }), dry);
    // With both gains at 1 the dry signal wins over the difference dry - wet.
    EXPECT_EQ (OutputMix::mix (dry, wet, { 1.0f, 1.0f }), dry);
}
} // namespace
} // namespace Thudlantern
