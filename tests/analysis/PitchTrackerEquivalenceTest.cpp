#include "Analysis/Root/PitchTracker.h"

#include "../../bench/analysis/LiteralPitchTracker.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace Thudlantern;

namespace
{
struct SignalCase
{
    const char* name;
    std::function<std::vector<float> (double sampleRate)> make;
};

// The cut at 0.25 s leaves frames that are part tone and part silence, followed by the quiet frame
// on which tracking stops.
std::vector<float> dyingTone (double sampleRate)
{
    auto x = Synthetic::tone (73.0, 0.6, sampleRate);
    std::fill (x.begin() + static_cast<long> (0.25 * sampleRate), x.end(), 0.0f);
    return x;
}

std::vector<float> kickAt (double rootHz, double sampleRate)
{
    Synthetic::KickShape shape;
    shape.rootHz = rootHz;
    return Synthetic::kick (shape, 1.0, sampleRate);
}

// Noise has no clear winner among the lags: near-equal sums are where a changed summation order
// would show first.
std::vector<float> noise (double sampleRate)
{
    Synthetic::KickShape shape;
    shape.level = 0.0;
    shape.noiseLevel = 0.3;
    return Synthetic::kick (shape, 0.4, sampleRate);
}

// The glide drops 750 cents in its half second, from 110 Hz to about 71 Hz, so the best lag keeps
// moving.
const SignalCase kSignals[] = {
    { "kick at 43.65 Hz", [] (double rate) { return kickAt (43.65, rate); } },
    { "kick at 98 Hz", [] (double rate) { return kickAt (98.0, rate); } },
    { "steady 55 Hz", [] (double rate) { return Synthetic::tone (55.0, 0.5, rate); } },
    { "glide from 110 Hz", [] (double rate) { return Synthetic::glide (110.0, -1500.0, 0.5, rate); } },
    { "tone that dies", dyingTone },
    { "noise", noise },
};

// Up to 48 kHz the capture is tracked at its own rate, exactly as the literal tracker does; above
// it the tracker works on a decimated capture, which PitchTrackerRatesTest holds to these rates.
const double kRates[] = { 32000.0, 44100.0, 48000.0 };
} // namespace

// The shipped tracker sums the autocorrelation differently from the plain per-lag loop; it must
// still choose the same lag in every frame and give the same track, bit for bit.
TEST (PitchTrackerEquivalence, MatchesTheLiteralTracker)
{
    for (const double rate : kRates)
    {
        for (const auto& signal : kSignals)
        {
            SCOPED_TRACE (testing::Message() << signal.name << " at " << rate << " Hz");
            const auto x = signal.make (rate);
            const int n = static_cast<int> (x.size());

            std::vector<Literal::FrameDetail> literalLags;
            const auto expected = Literal::trackPitch (x.data(), n, rate, &literalLags);
            const auto actual = trackPitch (x.data(), n, rate);

            ASSERT_EQ (actual.ok, expected.ok);
            // This must stop the test on a mismatch, since the loop below uses one index for both
            // frame lists and for the literal lags.
            ASSERT_EQ (actual.frames.size(), expected.frames.size());

            for (size_t i = 0; i < expected.frames.size(); ++i)
            {
                const auto& a = actual.frames[i];
                const auto& e = expected.frames[i];
                SCOPED_TRACE (testing::Message() << "frame " << i);

                // Frequencies are sampleRate / lag: equal frequencies mean equal lags.
                EXPECT_EQ (static_cast<int> (std::lround (rate / a.frequency)), literalLags[i].lag);
                // Exact comparison is intended: both sides divide the same rate by a whole lag, so
                // any difference at all means another lag was chosen. The lag check before it
                // rounds, because dividing the rate by the frequency need not give back a whole
                // number.
                EXPECT_EQ (a.frequency, e.frequency);
                EXPECT_EQ (a.timeMs, e.timeMs);
                EXPECT_EQ (a.rms, e.rms);
                EXPECT_EQ (a.cents, e.cents);
                EXPECT_EQ (a.clarityDb, e.clarityDb);
                EXPECT_EQ (a.unreliable, e.unreliable);
            }

            EXPECT_EQ (actual.segmentFound, expected.segmentFound);
            EXPECT_EQ (actual.segmentStartMs, expected.segmentStartMs);
            EXPECT_EQ (actual.segmentEndMs, expected.segmentEndMs);

            // A track without a segment has frequency 0, which cannot be divided by, so that case
            // is compared directly.
            if (expected.frequency > 0.0)
                EXPECT_LT (std::abs (actual.frequency / expected.frequency - 1.0), 1e-9);
            else
                EXPECT_EQ (actual.frequency, 0.0);
        }
    }
}
