/*
 * Checks the sidechain high-pass: its response to sines, the limits on its cutoff, and when its
 * two state values are cleared. Each test calls prepare before setCutoff, because the design
 * depends on the sample rate.
 */
#include "Engine/SidechainHighPass.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace Thudlantern
{
namespace
{
using Testing::decibels;

float steadyGainDb (SidechainHighPass& filter, double hz, double sampleRate)
{
    // One second of signal is run, and peaks are taken from the second half alone, so the start-up
    // transient does not count.
    const int n = static_cast<int> (sampleRate);
    double peakIn = 0.0, peakOut = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = std::sin (Testing::kTwoPi * hz * i / sampleRate);
        const double y = filter.processSample (x);
        if (i > n / 2)
        {
            peakIn = std::max (peakIn, std::abs (x));
            peakOut = std::max (peakOut, std::abs (y));
        }
    }
    return decibels (static_cast<float> (peakOut / peakIn));
}

struct ResponseCase
{
    double hz;
    float expectedDb;
};

TEST (SidechainHighPass, ButterworthResponseAt100Hz)
{
    // A second-order Butterworth gives -10 * log10(1 + (100 / f)^4) before frequency warping: at
    // 30 Hz that is -20.95 dB.
    const ResponseCase cases[] = { { 30.0, -20.95f }, { 100.0, -3.01f }, { 1000.0, 0.0f } };

    for (const auto& c : cases)
    {
        SidechainHighPass filter;
        filter.prepare (48000.0);
        filter.setCutoff (100.0f);
        EXPECT_NEAR (steadyGainDb (filter, c.hz, 48000.0), c.expectedDb, 0.1f) << c.hz << " Hz";
    }
}

TEST (SidechainHighPass, OffBelowOneHertzAndCutoffLimitedBelowNyquist)
{
    SidechainHighPass filter;
    filter.prepare (500.0);
    filter.setCutoff (0.5f);
    EXPECT_FALSE (filter.isOn());

    filter.setCutoff (300.0f);
    EXPECT_TRUE (filter.isOn());
    // The requested 300 Hz lies above the Nyquist frequency of 250 Hz and is held at 0.45 times
    // the sample rate.
    EXPECT_DOUBLE_EQ (filter.designedFrequency(), 225.0);
}

TEST (SidechainHighPass, TurningOnClearsStaleState)
{
    SidechainHighPass filter;
    filter.prepare (48000.0);
    filter.setCutoff (100.0f);
    filter.processSample (1.0);
    // Switching off and on again must not let the old sample ring into the new signal.
    filter.setCutoff (0.0f);
    filter.setCutoff (100.0f);
    EXPECT_EQ (filter.stateZ1(), 0.0);
    EXPECT_EQ (filter.stateZ2(), 0.0);
}

TEST (SidechainHighPass, RecoversFromNonFiniteState)
{
    SidechainHighPass filter;
    filter.prepare (48000.0);
    filter.setCutoff (100.0f);
    filter.processSample (std::numeric_limits<double>::infinity());
    // Without this call the infinity would stay in the feedback and spoil later output.
    filter.recoverIfNonFinite();
    EXPECT_EQ (filter.stateZ1(), 0.0);
    EXPECT_EQ (filter.stateZ2(), 0.0);
    EXPECT_TRUE (std::isfinite (filter.processSample (0.5)));
}
} // namespace
} // namespace Thudlantern
