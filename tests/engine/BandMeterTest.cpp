/*
 * Drives a band meter with sine waves and with one NaN sample, checking that it passes its design
 * frequency at unit level, nearly silences a tone two octaves higher, and gives finite output
 * again after recovery.
 */
#include "Engine/BandMeter.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;

double steadyPeak (BandMeter& meter, double hz)
{
    double peak = 0.0;
    const int n = static_cast<int> (kRate);
    for (int i = 0; i < n; ++i)
    {
        const double y = meter.process (std::sin (Testing::kTwoPi * hz * i / kRate));
        // Peaks count only from the second half second on, so ringing from the tone's start cannot
        // pass for the steady level.
        if (i > n / 2)
            peak = std::max (peak, std::abs (y));
    }
    return peak;
}

TEST (BandMeter, UnityAtTheCarveFrequencyAndSelectiveAround)
{
    struct Case { double hz; double expected; double tolerance; };
    for (const auto c : { Case { 65.40639, 1.0, 0.01 }, Case { 261.6, 0.0, 0.05 } })
    {
        BandMeter meter;
        meter.design (kRate, 65.40639f, 8.0f);
        EXPECT_NEAR (steadyPeak (meter, c.hz), c.expected, c.tolerance) << c.hz;
    }
}

TEST (BandMeter, RecoversFromNonFiniteOutput)
{
    BandMeter meter;
    meter.design (kRate, 65.4f, 8.0f);
    meter.process (std::numeric_limits<double>::quiet_NaN());
    meter.recoverIfNonFinite();
    EXPECT_TRUE (std::isfinite (meter.process (0.5)));
}
} // namespace
} // namespace Thudlantern
