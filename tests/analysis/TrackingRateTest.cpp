#include "Analysis/Root/TrackingRate.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Thudlantern;

namespace
{
// Gain of the symmetric filter at `frequency`, a fraction of the capture's rate: the taps pair up
// around the centre, so the response is real.
double gainAt (const std::vector<double>& taps, double frequency)
{
    const int half = static_cast<int> (taps.size()) / 2;
    double gain = 0.0;

    for (int k = 0; k < static_cast<int> (taps.size()); ++k)
        gain += taps[static_cast<size_t> (k)] * std::cos (Synthetic::kTwoPi * frequency * (k - half));

    return std::abs (gain);
}

double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-30)); }

const int kFactors[] = { 2, 3, 4, 8, 16 };
} // namespace

TEST (TrackingRate, FactorBringsTheRateToAtMost48kHz)
{
    struct Case
    {
        double sampleRate;
        int factor;
    };
    const Case cases[] = {
        { 22050.0, 1 },  { 44100.0, 1 },  { 48000.0, 1 },  { 48000.5, 2 },  { 64000.0, 2 },
        { 88200.0, 2 },  { 96000.0, 2 },  { 100000.0, 3 }, { 176400.0, 4 }, { 192000.0, 4 },
        { 352800.0, 8 }, { 384000.0, 8 }, { 768000.0, 16 },
        // Rates no capture has are no reason to decimate, or to overflow.
        { 0.0, 1 },      { -96000.0, 1 }, { std::numeric_limits<double>::quiet_NaN(), 1 },
        { 1.0e300, std::numeric_limits<int>::max() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TrackingRate::decimationFactor (c.sampleRate), c.factor) << c.sampleRate << " Hz";
}

// What keeps the pitch where it is: a symmetric, odd-length filter (linear phase, whole-sample
// delay) that is flat where the kick lives and stops everything that would fold.
TEST (TrackingRate, FilterIsFlatInTheBandAndStopsTheFoldingBand)
{
    for (const int factor : kFactors)
    {
        SCOPED_TRACE (testing::Message() << "factor " << factor);
        const auto taps = TrackingRate::decimationFilter (factor);
        const int length = static_cast<int> (taps.size());

        ASSERT_EQ (length % 2, 1);

        for (int k = 0; k < length / 2; ++k)
            ASSERT_EQ (taps[static_cast<size_t> (k)], taps[static_cast<size_t> (length - 1 - k)]) << "tap " << k;

        // Fractions of the capture's rate; the tracked band's Nyquist is 0.5 / factor.
        const double nyquist = 0.5 / factor;
        double worstPassDb = 0.0, worstStopDb = -400.0;

        for (int i = 0; i <= 500; ++i)
            worstPassDb = std::max (worstPassDb, std::abs (decibels (gainAt (taps, i * 0.5 * nyquist / 500.0))));

        for (int i = 0; i <= 4000; ++i)
            worstStopDb = std::max (worstStopDb, decibels (gainAt (taps, nyquist + i * (0.5 - nyquist) / 4000.0)));

        EXPECT_LT (worstPassDb, 0.001) << "passband ripple";
        EXPECT_LT (worstStopDb, -95.0) << "stopband";
    }
}

// Decimated samples land on the capture's own time axis: sample j is the band-limited capture at
// captured sample j * factor, with nothing of a loud tone in the folding band left.
TEST (TrackingRate, DecimatedSamplesKeepTheTimeAxisAndDropWhatWouldFold)
{
    constexpr double kTrackedRate = 48000.0;

    for (const int factor : kFactors)
    {
        SCOPED_TRACE (testing::Message() << "factor " << factor);
        const double rate = kTrackedRate * factor;
        // In the band: a kick-like root and two partials that show a delay of a single captured
        // sample (at 8 kHz and 768 kHz that is 0.065 rad, an error of 0.02 at amplitude 0.3).
        const double inBand[] = { 55.0, 2000.0, 8000.0 };
        // Folds onto 55 Hz at 48 kHz when every factor-th sample is kept unfiltered; the highest
        // such frequency below the capture's Nyquist.
        const double folding = (factor / 2) * kTrackedRate - 55.0;

        const int n = static_cast<int> (0.2 * rate);
        std::vector<float> x (static_cast<size_t> (n));

        auto bandLimited = [&] (double t)
        {
            double y = 0.0;
            for (const double f : inBand)
                y += 0.3 * std::sin (Synthetic::kTwoPi * f * t);
            return y;
        };

        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            x[static_cast<size_t> (i)] = static_cast<float> (bandLimited (t) + 0.5 * std::sin (Synthetic::kTwoPi * folding * t));
        }

        const auto y = TrackingRate::decimate (x.data(), n, factor);
        ASSERT_EQ (static_cast<int> (y.size()), n / factor);

        // Away from the ends, where the filter reaches past the capture.
        const int margin = static_cast<int> (TrackingRate::decimationFilter (factor).size()) / factor + 1;
        double worst = 0.0;

        for (int j = margin; j < static_cast<int> (y.size()) - margin; ++j)
            worst = std::max (worst, std::abs (y[static_cast<size_t> (j)] - bandLimited (j * factor / rate)));

        EXPECT_LT (worst, 1e-4);
    }
}

TEST (TrackingRate, CapturesTooShortToDecimateGiveNothing)
{
    const std::vector<float> x (7, 0.5f);

    EXPECT_TRUE (TrackingRate::decimate (x.data(), 7, 8).empty());
    EXPECT_TRUE (TrackingRate::decimate (nullptr, 7, 2).empty());
    EXPECT_EQ (TrackingRate::decimate (x.data(), 7, 2).size(), 3u);
}
