#include "Analysis/Root/PitchTracker.h"
#include "Analysis/Root/RootResult.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace Thudlantern;

namespace
{
double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

// Drum-machine kicks over the tracker's range: a pitch drop into the tail, a click and a little
// noise, with short and long sweeps and decays.
struct KickCase
{
    double rootHz;
    double sweepRatio;
    double sweepMs;
    double decayMs;
    double clickLevel;
};

const KickCase kKicks[] = {
    { 33.0, 3.0, 20.0, 400.0, 0.4 }, { 41.2, 2.5, 25.0, 300.0, 0.2 }, { 49.0, 3.0, 15.0, 350.0, 0.6 },
    { 61.7, 3.5, 20.0, 250.0, 0.4 }, { 73.4, 3.0, 30.0, 450.0, 0.4 }, { 98.0, 2.0, 20.0, 300.0, 0.3 },
    { 116.0, 2.5, 12.0, 350.0, 0.4 },
};

std::vector<float> kickAt (const KickCase& c, double sampleRate, double noiseLevel = Synthetic::KickShape().noiseLevel)
{
    Synthetic::KickShape shape;
    shape.noiseLevel = noiseLevel;
    shape.rootHz = c.rootHz;
    shape.sweepRatio = c.sweepRatio;
    shape.sweepMs = c.sweepMs;
    shape.decayMs = c.decayMs;
    shape.clickLevel = c.clickLevel;
    return Synthetic::kick (shape, 1.0, sampleRate);
}

PitchTrack track (const std::vector<float>& x, double sampleRate)
{
    return trackPitch (x.data(), static_cast<int> (x.size()), sampleRate);
}

// Two tracks that a detection cannot tell apart: frames on the same 10 ms grid, the same segment,
// the same status and note, and roots within `toleranceCents`.
void expectSameDetection (const PitchTrack& actual, const PitchTrack& reference, double toleranceCents)
{
    ASSERT_EQ (actual.ok, reference.ok);
    ASSERT_EQ (actual.frames.size(), reference.frames.size());

    for (size_t i = 0; i < reference.frames.size(); ++i)
        EXPECT_NEAR (actual.frames[i].timeMs, reference.frames[i].timeMs, 1e-9) << "frame " << i;

    ASSERT_EQ (actual.segmentFound, reference.segmentFound);
    EXPECT_NEAR (actual.segmentStartMs, reference.segmentStartMs, 1e-9);
    EXPECT_NEAR (actual.segmentEndMs, reference.segmentEndMs, 1e-9);

    if (reference.segmentFound)
    {
        EXPECT_NEAR (centsBetween (actual.frequency, reference.frequency), 0.0, toleranceCents);
    }

    const auto actualResult = rootResultFromTrack (actual);
    const auto referenceResult = rootResultFromTrack (reference);
    EXPECT_EQ (actualResult.status, referenceResult.status);
    EXPECT_EQ (actualResult.rootIndex, referenceResult.rootIndex);
    EXPECT_EQ (actualResult.octIndex, referenceResult.octIndex);
}

// The rates a host may run at, and the rate the tracker should work at for each.
struct Rate
{
    double sampleRate;
    double trackedAt;
};

const Rate kRates[] = {
    { 44100.0, 44100.0 },  { 64000.0, 32000.0 },  { 88200.0, 44100.0 }, { 96000.0, 48000.0 },
    { 176400.0, 44100.0 }, { 192000.0, 48000.0 }, { 384000.0, 48000.0 },
};
} // namespace

// The same kick rendered at each rate (not resampled from another), with a little noise
// throughout: the root is the 48 kHz one within 5 cents and the detection names the same note.
TEST (PitchTrackerRates, EveryRateFindsThe48kHzRoot)
{
    for (const auto& kick : kKicks)
    {
        const auto at48k = track (kickAt (kick, 48000.0), 48000.0);
        const auto expected = rootResultFromTrack (at48k);
        ASSERT_LE (expected.status, CalibrationResultForUI::kRootFoundWide) << kick.rootHz << " Hz";

        for (const auto& rate : kRates)
        {
            SCOPED_TRACE (testing::Message() << kick.rootHz << " Hz kick at " << rate.sampleRate << " Hz");
            const auto actual = track (kickAt (kick, rate.sampleRate), rate.sampleRate);
            const auto result = rootResultFromTrack (actual);
            const double cents = centsBetween (actual.frequency, at48k.frequency);
            std::printf ("%6.1f Hz kick at %6.0f Hz: %+.2f cents from 48 kHz\n", kick.rootHz, rate.sampleRate, cents);

            ASSERT_TRUE (actual.segmentFound);
            EXPECT_NEAR (cents, 0.0, 5.0);
            EXPECT_LE (result.status, CalibrationResultForUI::kRootFoundWide);
            EXPECT_EQ (result.rootIndex, expected.rootIndex);
            EXPECT_EQ (result.octIndex, expected.octIndex);
        }
    }
}

// Above 48 kHz the capture is tracked as if it had been made at the rate the tracker works at:
// the same frames, segment and status, the root within a cent. The steady noise is left out
// here: a capture at another rate holds other noise samples, and near the rms floor they can
// move a segment's last frame across the 30-cent edge, as another noise seed at the same rate
// does. The click stays.
TEST (PitchTrackerRates, HighRatesAreTrackedAsAtTheirTrackingRate)
{
    for (const auto& kick : kKicks)
    {
        for (const auto& rate : kRates)
        {
            SCOPED_TRACE (testing::Message() << kick.rootHz << " Hz kick at " << rate.sampleRate << " Hz");
            const auto actual = track (kickAt (kick, rate.sampleRate, 0.0), rate.sampleRate);
            const auto reference = track (kickAt (kick, rate.trackedAt, 0.0), rate.trackedAt);
            expectSameDetection (actual, reference, 1.0);

            // Levels come from the captured samples each frame spans, so they match too (the
            // click's noise samples differ a little).
            for (size_t i = 0; i < reference.frames.size() && i < actual.frames.size(); ++i)
                EXPECT_NEAR (actual.frames[i].rms, reference.frames[i].rms, 0.01 * reference.frames[i].rms) << "frame " << i;
        }
    }
}

// A strong tone above the rate the tracker works at must not fold into what it measures. The
// tones sit just above that rate's Nyquist, or where they would fold right onto the kick's band.
TEST (PitchTrackerRates, EnergyAboveTheTrackedBandDoesNotFoldIn)
{
    struct Case
    {
        double sampleRate;
        double toneHz;
    };
    const Case cases[] = {
        { 96000.0, 47950.0 },  // would fold onto 50 Hz
        { 192000.0, 30000.0 }, // just above the Nyquist of 48 kHz
        { 192000.0, 48070.0 }, // would fold onto 70 Hz
        { 384000.0, 25000.0 },
        { 384000.0, 30000.0 },
        { 384000.0, 144061.7 }, // would fold onto 61.7 Hz, the kick's own root
    };
    const KickCase kick = kKicks[3];

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.toneHz << " Hz tone at " << c.sampleRate << " Hz");
        const auto clean = kickAt (kick, c.sampleRate);
        auto loud = clean;
        const auto tone = Synthetic::tone (c.toneHz, 1.0, c.sampleRate, 0.3);

        for (size_t i = 0; i < loud.size(); ++i)
            loud[i] += tone[i];

        const auto withTone = track (loud, c.sampleRate);
        const auto without = track (clean, c.sampleRate);
        std::printf ("%.0f Hz tone at %.0f Hz moves the root %+.3f cents\n", c.toneHz, c.sampleRate,
                     centsBetween (withTone.frequency, without.frequency));
        expectSameDetection (withTone, without, 0.5);

        for (size_t i = 0; i < without.frames.size() && i < withTone.frames.size(); ++i)
            EXPECT_NEAR (withTone.frames[i].clarityDb, without.frames[i].clarityDb, 0.1) << "frame " << i;
    }
}
