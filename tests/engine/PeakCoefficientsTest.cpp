#include "Engine/PeakCoefficients.h"

#include "Engine/CarveCoefficientCache.h"
#include "Engine/CarveFrequency.h"
#include "PeakResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace Thudlantern
{
namespace
{
using Testing::directForm;
using Testing::magnitudeDb;

constexpr double kRate = 48000.0;
constexpr float kC2 = 65.40639f;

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
        const auto full = directForm (maker.make (peakGainFactor (-c.depthDb)));
        const auto quarter = directForm (maker.make (peakGainFactor (-0.25f * c.depthDb)));

        EXPECT_NEAR (magnitudeDb (full, kC2, kRate), -c.depthDb, 0.01) << "Q " << c.q;
        EXPECT_NEAR (magnitudeDb (quarter, kC2, kRate, 4), -c.depthDb, 0.01) << "Q " << c.q;

        const double skirtHz = kC2 * (c.q >= 4.0f ? 1.5 : 3.0);
        EXPECT_GT (magnitudeDb (quarter, skirtHz, kRate, 4) - magnitudeDb (full, skirtHz, kRate), 0.05) << "Q " << c.q;
    }
}

// At 0 dB the bell is the identity: p is exactly 0, so a filter at rest stays
// at rest and a ringing one only rings out.
TEST (PeakCoefficients, UnityGainHasNoFeedForward)
{
    for (const double rate : { 44100.0, 384000.0 })
    {
        PeakCoefficientMaker maker;
        maker.setup (rate, kC2, 8.0f);
        const auto unity = maker.make (1.0f);
        EXPECT_EQ (unity.p, 0.0f);
        EXPECT_NEAR (magnitudeDb (directForm (unity), 200.0, rate), 0.0, 1.0e-9);
    }
}

TEST (PeakCoefficients, ZeroGainStaysFinite)
{
    PeakCoefficientMaker maker;
    maker.setup (kRate, kC2, 8.0f);
    const auto silent = maker.make (0.0f);
    for (const float v : { silent.p, silent.sigma, silent.d })
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_LT (magnitudeDb (directForm (silent), kC2, kRate), -150.0);
}

// The vector design (four gains at once) and the scalar one, which the
// portable build runs, give the same bits, so both builds carve alike.
TEST (PeakCoefficients, FourAtOnceEqualOneAtATime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const double rate : { 44100.0, 384000.0 })
        for (const float q : { 0.5f, 8.0f })
        {
            PeakCoefficientMaker maker;
            maker.setup (rate, 30.87f, q);
            for (float gainDb = -101.0f; gainDb <= 6.0f; gainDb += 0.713f)
            {
                const float factors[4] = { peakGainFactor (gainDb), peakGainFactor (0.25f * gainDb), 1.0f, nan };
                PeakCoefficientLanes lanes;
                maker.makeLanes (factors, lanes);
                for (int k = 0; k < 4; ++k)
                {
                    const auto one = maker.make (factors[k]);
                    const auto four = lanes.lane (k);
                    SCOPED_TRACE (testing::Message() << rate << " Hz, Q " << q << ", factor " << factors[k]);
                    EXPECT_EQ (std::memcmp (&one, &four, sizeof (one)), 0);
                }
            }
        }
}

struct Shape
{
    float q;
    float depthDb;
};

// The dip of the coefficients the engine actually runs sits on the set note
// at every rate, and is as deep as asked: every root and octave, the tune's
// ends and a few points between, the widest and narrowest Q. The response is
// evaluated in double, so this judges the coefficients alone. Coefficients in
// the usual normalised form, rounded to float, miss by tens of cents at
// 96 kHz and up and are several dB shallow at 384 kHz.
TEST (PeakCoefficients, DipSitsOnTheNoteAtEveryRate)
{
    constexpr double kMaxCents = 0.01, kMaxDepthErrorDb = 0.001;
    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    const float tunes[] = { -1.0f, -0.5f, 0.0f, 0.37f, 1.0f };
    const Shape shapes[] = { { 0.5f, 3.0f }, { 2.0f, 12.0f }, { 8.0f, 40.0f }, { 8.0f, 3.0f }, { 0.5f, 40.0f } };

    double worstCents = 0.0, worstDepthDb = 0.0;
    std::string worstCentsCase, worstDepthCase;
    for (const double rate : rates)
        for (int octave = 0; octave < 3; ++octave)
            for (int root = 0; root < 12; ++root)
                for (const float tune : tunes)
                    for (const auto shape : shapes)
                    {
                        const float hz = carveFrequencyHz (root, octave, tune);
                        const float gainDb = -shape.depthDb;
                        float full = 0.0f, quarter = 0.0f;
                        fastPeakGainFactors (&gainDb, 1, &full, &quarter);

                        CarveCoefficientCache cache;
                        cache.setup (rate, hz, shape.q);
                        cache.updateFactors (full, quarter);

                        const auto fullDip = Testing::findDip (directForm (cache.full()), hz, rate);
                        const auto quarterDip = Testing::findDip (directForm (cache.quarter()), hz, rate);
                        const double cents = std::max (std::abs (Testing::centsBetween (fullDip.hz, hz)),
                                                       std::abs (Testing::centsBetween (quarterDip.hz, hz)));
                        const double depthError = std::max (std::abs (fullDip.depthDb - 20.0 * std::log10 (full)),
                                                            std::abs (4.0 * quarterDip.depthDb - 80.0 * std::log10 (quarter)));

                        std::ostringstream text;
                        text << rate << " Hz, root " << root << " octave " << octave << " tune " << tune << ", Q " << shape.q << ", depth "
                             << shape.depthDb << " dB: " << cents << " cents, depth off by " << depthError << " dB";
                        if (cents >= worstCents)
                        {
                            worstCents = cents;
                            worstCentsCase = text.str();
                        }
                        if (depthError >= worstDepthDb)
                        {
                            worstDepthDb = depthError;
                            worstDepthCase = text.str();
                        }
                    }

    RecordProperty ("worstCents", std::to_string (worstCents));
    EXPECT_LE (worstCents, kMaxCents) << worstCentsCase;
    EXPECT_LE (worstDepthDb, kMaxDepthErrorDb) << worstDepthCase;
}
} // namespace
} // namespace Thudlantern
