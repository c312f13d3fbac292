#include "Engine/HeadroomMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 100.0; // 400-sample windows keep the test quick

float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

// One window with a kick of 0.5 against a dry bass of 0.5; the carved bass is
// chosen so that dry + kick peaks `headroomDb` above wet + kick.
void runWindow (HeadroomMeter& meter, float headroomDb, bool armed = true, float kick = 0.5f)
{
    const float wetPlusKick = 1.0f / fromDb (headroomDb);
    for (int64_t i = 0; i < meter.windowLength(); ++i)
    {
        meter.setArmed (armed);
        meter.addSidechainMean (kick);
        meter.addChannel (0.5f, wetPlusKick - kick, kick);
        meter.endSample();
    }
}

TEST (HeadroomMeter, ConsecutiveWindowsAreSmoothedHalfway)
{
    HeadroomMeter meter;
    meter.prepare (kRate);
    EXPECT_TRUE (std::isnan (meter.headroomDb()));

    runWindow (meter, 6.0f);
    EXPECT_NEAR (meter.headroomDb(), 6.0f, 1.0e-4f);
    runWindow (meter, 4.0f);
    EXPECT_NEAR (meter.headroomDb(), 5.0f, 1.0e-4f);
}

TEST (HeadroomMeter, InvalidWindowsPublishNaNAndRestartSmoothing)
{
    HeadroomMeter meter;
    meter.prepare (kRate);
    runWindow (meter, 6.0f);

    // Transport stopped for part of the window: the whole window is void.
    runWindow (meter, 6.0f, false);
    EXPECT_TRUE (std::isnan (meter.headroomDb()));

    // Arming again counts only from the next whole window.
    runWindow (meter, 4.0f);
    runWindow (meter, 4.0f);
    EXPECT_NEAR (meter.headroomDb(), 4.0f, 1.0e-4f);
}

TEST (HeadroomMeter, NoKickMeansNoMeasurement)
{
    HeadroomMeter meter;
    meter.prepare (kRate);
    runWindow (meter, 6.0f, true, 0.5e-4f);
    EXPECT_TRUE (std::isnan (meter.headroomDb()));
}
} // namespace
} // namespace Thudlantern
