/*
 * Checks the conversion from decibels to a gain factor and the bell filters designed from it. The
 * maker is set up once with rate, frequency and Q, then makes coefficients for several gains;
 * their response is computed from the transfer function, without filtering a signal.
 */
#include "Engine/PeakCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;
constexpr float kC2 = 65.40639f;

double magnitudeDb (const BiquadCoefficients& c, double hz, int stages = 1)
{
    // This is the unit delay at the given frequency, so b1 and a1 multiply z and b2 and a2 its
    // square. Identical stages in series multiply their magnitudes, which multiplies the decibels.
    const auto z = std::exp (std::complex<double> (0.0, -2.0 * M_PI * hz / kRate));
    const auto num = static_cast<double> (c.b0) + static_cast<double> (c.b1) * z + static_cast<double> (c.b2) * z * z;
    const auto den = 1.0 + static_cast<double> (c.a1) * z + static_cast<double> (c.a2) * z * z;
    return 20.0 * stages * std::log10 (std::abs (num / den));
}

TEST (PeakGainFactor, DecibelsWithSilenceFloor)
{
    EXPECT_EQ (peakGainFactor (0.0f), 1.0f);
    EXPECT_NEAR (peakGainFactor (-20.0f), 0.1f, 1.0e-7f);
    EXPECT_GT (peakGainFactor (-99.9f), 0.0f);
    EXPECT_EQ (peakGainFactor (-100.0f), 0.0f);
}

struct DepthCase
{
    float q;
    float depthDb;
};

// Full bell and four quarter-gain bells reach the same depth at the centre;
// away from it the cascade cuts less (steeper skirts).
TEST (PeakCoefficients, FullAndCascadeShareTheCentreDepth)
{
    for (const auto c : { DepthCase { 8.0f, 12.0f }, DepthCase { 1.0f, 12.0f }, DepthCase { 0.5f, 40.0f } })
    {
        PeakCoefficientMaker maker;
        maker.setup (kRate, kC2, c.q);
        const auto full = maker.make (peakGainFactor (-c.depthDb));
        // For a 12 dB cut this is one bell of -3 dB, and four in series add up to -12 dB.
        const auto quarter = maker.make (peakGainFactor (-0.25f * c.depthDb));

        EXPECT_NEAR (magnitudeDb (full, kC2), -c.depthDb, 0.01) << "Q " << c.q;
        EXPECT_NEAR (magnitudeDb (quarter, kC2, 4), -c.depthDb, 0.01) << "Q " << c.q;

        // The narrow bell is probed at about 98 Hz, the broad ones at about 196 Hz.
        const double skirtHz = kC2 * (c.q >= 4.0f ? 1.5 : 3.0);
        EXPECT_GT (magnitudeDb (quarter, skirtHz, 4) - magnitudeDb (full, skirtHz), 0.05) << "Q " << c.q;
    }
}

TEST (PeakCoefficients, UnityGainIsAnAllPassIdentity)
{
    PeakCoefficientMaker maker;
    maker.setup (kRate, kC2, 8.0f);
    const auto unity = maker.make (1.0f);
    EXPECT_EQ (unity.b1, unity.a1);
    EXPECT_EQ (unity.b2, unity.a2);
    EXPECT_NEAR (magnitudeDb (unity, 200.0), 0.0, 1.0e-5);
}

TEST (PeakCoefficients, ZeroGainStaysFinite)
{
    PeakCoefficientMaker maker;
    maker.setup (kRate, kC2, 8.0f);
    // A factor of 0 is what -100 dB yields, so the design must cope with it.
    const auto silent = maker.make (0.0f);
    for (const float v : { silent.b0, silent.b1, silent.b2, silent.a1, silent.a2 })
        EXPECT_TRUE (std::isfinite (v));
}
} // namespace
} // namespace Thudlantern
