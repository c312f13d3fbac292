#include "Engine/HeadroomMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 100.0; // 400-sample windows keep the test quick

float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

// One window with a kick of 0.5 against a dry bass of 0.5; the carved bass is
// chosen so that dry + kick peaks `headroomDb` above wet + kick. The window
// arrives in uneven runs, as blocks and window ends cut it in practice.
void runWindow (HeadroomMeter& meter, float headroomDb, bool armed = true, float kick = 0.5f)
{
    const float wetPlusKick = 1.0f / fromDb (headroomDb);
    HeadroomMeter::Peaks run;
    HeadroomMeter::Peaks::raise (run.sidechainMean, kick);
    HeadroomMeter::Peaks::raise (run.dryPlusKick, 0.5f + kick);
    HeadroomMeter::Peaks::raise (run.wetPlusKick, wetPlusKick);
    HeadroomMeter::Peaks::raise (run.dry, 0.5f);

    meter.setArmed (armed);
    for (int64_t left = meter.windowLength(); left > 0;)
    {
        const int64_t length = std::min<int64_t> ({ 37, left, meter.samplesToWindowEnd() });
        meter.addRun (run, length);
        left -= length;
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

TEST (HeadroomMeter, NaNNeverRaisesAPeak)
{
    float peak = 0.25f;
    HeadroomMeter::Peaks::raise (peak, std::numeric_limits<float>::quiet_NaN());
    HeadroomMeter::Peaks::raise (peak, -0.5f);
    EXPECT_EQ (peak, 0.5f);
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
