#include "Engine/DuckDetector.h"
#include "Engine/SidechainTap.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <vector>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;

int ms (double milliseconds) { return static_cast<int> (milliseconds * kRate / 1000.0); }

DuckDetector makeDetector (DuckDetector::Settings settings)
{
    DuckDetector detector;
    detector.prepare (kRate);
    detector.beginBlock (settings);
    return detector;
}

struct LevelCase
{
    double amplitude;
    float expectedDuck;
    float tolerance;
};

TEST (DuckDetector, SteadySineDucksByItsConditionedLevel)
{
    // +20 dB conditioning: −40 dBFS ducks by a tenth, −20 dBFS and above fully.
    const LevelCase cases[] = { { 0.01, 0.1f, 0.005f }, { 0.1, 1.0f, 0.005f }, { 0.3, 1.0f, 0.0f } };
    constexpr float kDepthDb = 12.0f;

    for (const auto& c : cases)
    {
        auto detector = makeDetector ({ 0.1f, 375.0f, 0.0f, 100.0f });
        const auto side = Testing::sine (100.0, c.amplitude, kRate, ms (2000));
        float duck = 0.0f, gainDb = 0.0f;
        for (const float s : side)
        {
            duck = detector.step (s);
            gainDb = detector.smoothGain (duck, kDepthDb);
        }

        EXPECT_NEAR (duck, c.expectedDuck, c.tolerance) << c.amplitude;
        EXPECT_NEAR (gainDb, -kDepthDb * c.expectedDuck, kDepthDb * c.tolerance + 0.01f) << c.amplitude;
    }
}

TEST (DuckDetector, HighPassGatesQuietLowContent)
{
    // 30 Hz at −46 dBFS: enough to duck through an open detector, but after a
    // 100 Hz high-pass it never reaches the onset level.
    struct Case { float hpfHz; bool ducks; };
    for (const auto c : { Case { 0.0f, true }, Case { 100.0f, false } })
    {
        auto detector = makeDetector ({ 0.1f, 100.0f, c.hpfHz, 100.0f });
        float largest = 0.0f;
        for (const float s : Testing::sine (30.0, 0.005, kRate, ms (500)))
            largest = std::max (largest, detector.step (s));

        if (c.ducks)
            EXPECT_NEAR (largest, 0.05f, 0.005f);
        else
            EXPECT_EQ (largest, 0.0f);
    }
}

TEST (DuckDetector, HighPassStillPassesAKick)
{
    auto detector = makeDetector ({ 0.1f, 100.0f, 100.0f, 100.0f });
    float largest = 0.0f;
    for (const float s : Testing::sine (150.0, 0.05, kRate, ms (50)))
        largest = std::max (largest, detector.step (s));

    EXPECT_GT (largest, 0.4f);
}

// Identical 154 ms sidechain bursts every 500 ms: with the tracker's 46 ms
// decay below a tenth of the peak, each hit lasts about 200 ms.
struct LengthRun
{
    int onset = -1;
    int firstSilentAfterOnset = -1;
    int64_t median = 0;
};

LengthRun runBursts (float lengthPercent)
{
    // Release so short that the envelope drops to 0 on the very sample d is cut.
    auto detector = makeDetector ({ 0.1f, 0.0001f, 0.0f, lengthPercent });
    LengthRun run;

    for (int kick = 0; kick < 7; ++kick)
    {
        for (int i = 0; i < ms (500); ++i)
        {
            const float duck = detector.step (i < ms (154) ? 0.05f : 0.0f);
            if (kick < 6)
                continue;

            if (detector.tracker().counter() == 0 && run.onset < 0)
                run.onset = i;
            else if (run.onset >= 0 && run.firstSilentAfterOnset < 0 && duck == 0.0f)
                run.firstSilentAfterOnset = i;
        }
    }

    run.median = detector.tracker().medianLength();
    return run;
}

TEST (DuckDetector, LengthCutsTheDetectorAtAFractionOfTheTypicalHit)
{
    const auto half = runBursts (50.0f);
    ASSERT_GE (half.onset, 0);
    EXPECT_NEAR (static_cast<double> (half.median), ms (200), ms (5));
    EXPECT_EQ (half.firstSilentAfterOnset - half.onset, static_cast<int> (std::ceil (half.median * 0.5)));

    // At 100 % nothing is cut: the duck lasts as long as the burst.
    const auto full = runBursts (100.0f);
    EXPECT_EQ (full.firstSilentAfterOnset, ms (154));
}

// What the analysers would get of a detector: the conditioned sample and the
// calibrator feed after it, both of which must stay finite.
struct AnalyserFeed
{
    bool allFinite = true;

    float step (DuckDetector& detector, float sidechainMean)
    {
        const float duck = detector.step (sidechainMean);
        allFinite =
            allFinite && std::isfinite (DuckDetector::analyserSample (sidechainMean)) && std::isfinite (detector.calibratorFeed01());
        return duck;
    }
};

struct NonFiniteCase
{
    const char* name;
    float value;
    float hpfHz;
};

std::ostream& operator<< (std::ostream& os, const NonFiniteCase& c) { return os << c.name; }

class DuckDetectorNonFinite : public ::testing::TestWithParam<NonFiniteCase> {};

// One bad sidechain sample must not freeze the duck: without the guard the
// envelope held NaN until the next prepare and the carve stayed fully open.
TEST_P (DuckDetectorNonFinite, EnvelopeAndGainRecover)
{
    auto detector = makeDetector ({ 0.1f, 20.0f, GetParam().hpfHz, 100.0f });
    AnalyserFeed feed;

    for (const float s : Testing::sine (150.0, 0.05, kRate, ms (20)))
        feed.step (detector, s);
    detector.smoothGain (feed.step (detector, GetParam().value), 12.0f);
    detector.endBlock();

    float duck = 1.0f, gainDb = -1.0f;
    for (int i = 0; i < ms (1000); ++i)
    {
        duck = feed.step (detector, 0.0f);
        gainDb = detector.smoothGain (duck, 12.0f);
    }

    EXPECT_TRUE (std::isfinite (detector.envelope()));
    EXPECT_LT (duck, 1.0e-6f);
    EXPECT_GT (gainDb, -1.0e-4f);
    EXPECT_TRUE (std::isfinite (detector.calibratorFeedEnvelope()));
    EXPECT_TRUE (feed.allFinite);
}

INSTANTIATE_TEST_SUITE_P (Values, DuckDetectorNonFinite,
    ::testing::Values (NonFiniteCase { "nan_open", std::numeric_limits<float>::quiet_NaN(), 0.0f },
                       NonFiniteCase { "inf_open", std::numeric_limits<float>::infinity(), 0.0f },
                       NonFiniteCase { "minus_inf_open", -std::numeric_limits<float>::infinity(), 0.0f },
                       NonFiniteCase { "nan_highpass", std::numeric_limits<float>::quiet_NaN(), 100.0f },
                       NonFiniteCase { "inf_highpass", std::numeric_limits<float>::infinity(), 100.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (DuckDetector, CalibratorFeedIsClampedAndResettable)
{
    auto detector = makeDetector ({ 0.1f, 20.0f, 0.0f, 100.0f });
    for (int i = 0; i < ms (10); ++i)
        detector.step (0.5f); // conditioned level 5

    EXPECT_GT (detector.calibratorFeedEnvelope(), 1.0f);
    EXPECT_EQ (detector.calibratorFeed01(), 1.0f);

    detector.resetCalibratorFeed();
    EXPECT_EQ (detector.calibratorFeedEnvelope(), 0.0f);
}
} // namespace
} // namespace Thudlantern
