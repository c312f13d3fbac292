#include "Analysis/Snapshot/KickSpectrum.h"
#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace Thudlantern;

std::vector<float> sine (double hz, double sampleRate, int count, float amplitude = 0.5f)
{
    std::vector<float> samples ((size_t) count);
    for (int n = 0; n < count; ++n)
        samples[(size_t) n] = amplitude * (float) std::sin (2.0 * M_PI * hz * n / sampleRate);
    return samples;
}

int peakPoint (const KickSpectrumFrame& frame) { return (int) (std::max_element (frame.bins, frame.bins + kDisplayPoints) - frame.bins); }

TEST (KickSpectrum, SixtyHertzPeaksAtTheNearestBinNotAtSixtyHertz)
{
    // 0.5 s captured; only the first 0.3 s (13230 samples, FFT 16384) is analysed.
    const auto samples = sine (60.0, 44100.0, 22050);
    const auto frame = computeKickSpectrum (samples.data(), (int) samples.size(), 44100.0);

    ASSERT_TRUE (frame.valid);
    EXPECT_EQ (peakPoint (frame), 819);
    EXPECT_FLOAT_EQ (frame.bins[819], 1.0f);
    EXPECT_LT (frame.bins[825], 1.0f);

    // A Hann-windowed sine of amplitude A over n samples peaks near A × n / 4.
    EXPECT_NEAR (frame.peak, 0.5 * 13230 / 4.0, 0.5 * 13230 / 4.0 * 0.1);
}

TEST (KickSpectrum, OnlyTheFirstThreeTenthsOfASecondCount)
{
    auto samples = sine (60.0, 44100.0, 13230);
    const auto reference = computeKickSpectrum (samples.data(), (int) samples.size(), 44100.0);
    samples.resize (44100, 1.0f); // loud DC after 0.3 s must not show
    const auto longer = computeKickSpectrum (samples.data(), (int) samples.size(), 44100.0);
    EXPECT_EQ (longer.peak, reference.peak);
    EXPECT_TRUE (std::equal (reference.bins, reference.bins + kDisplayPoints, longer.bins));
}

TEST (KickSpectrum, EightSamplesAreEnoughSevenAreNot)
{
    const auto samples = sine (100.0, 44100.0, 8);
    EXPECT_TRUE (computeKickSpectrum (samples.data(), 8, 44100.0).valid);

    const auto tooShort = computeKickSpectrum (samples.data(), 7, 44100.0);
    EXPECT_FALSE (tooShort.valid);
    EXPECT_EQ (tooShort.peak, 0.0f);
    EXPECT_EQ (*std::max_element (tooShort.bins, tooShort.bins + kDisplayPoints), 0.0f);

    EXPECT_FALSE (computeKickSpectrum (samples.data(), 0, 44100.0).valid);
}

TEST (KickSpectrum, SilenceKeepsThePeakFloor)
{
    const std::vector<float> silence (4000, 0.0f);
    const auto frame = computeKickSpectrum (silence.data(), (int) silence.size(), 44100.0);
    ASSERT_TRUE (frame.valid);
    EXPECT_FLOAT_EQ (frame.peak, 1.0e-9f);
    EXPECT_EQ (frame.bins[500], 0.0f);
}

TEST (KickSpectrum, SharesItsScaleWithTheLiveSpectrum)
{
    // Broadband input keeps the live smoothing from lowering the level, so the
    // two should agree closely if the live gain matches a full-rate 0.3 s window.
    const double rate = 48000.0;
    std::vector<float> noise (14400);
    juce::Random random (7);
    for (float& x : noise)
        x = random.nextFloat() - 0.5f;

    const auto snapshot = computeKickSpectrum (noise.data(), (int) noise.size(), rate);

    SpectrumPipeline pipeline;
    pipeline.prepare (rate);
    pipeline.consume (noise.data(), (int) noise.size());
    auto live = std::make_unique<LiveSpectrumFrame>();
    pipeline.computeFrame (*live);

    double snapshotMean = 0.0, liveMean = 0.0;
    for (int i = 400; i < 1800; ++i) // the flat part of the band, away from the filter edge
    {
        snapshotMean += snapshot.bins[i] * snapshot.peak;
        liveMean += live->magnitudes[i];
    }
    EXPECT_NEAR (20.0 * std::log10 (liveMean / snapshotMean), 0.0, 3.0);
}
} // namespace

TEST (KickSpectrum, AnAnalyserKeptAcrossCapturesGivesWhatAFreshOneGives)
{
    // The worker keeps one analyser for every capture; a capture of another length or rate must
    // not be read through the window or FFT sized for the one before.
    struct Capture
    {
        double rate;
        int count;
    };
    const Capture captures[] { { 48000.0, 48000 }, { 48000.0, 48000 }, { 44100.0, 44100 }, { 44100.0, 5000 },
                               { 96000.0, 96000 }, { 44100.0, 8 },     { 48000.0, 20000 } };

    KickSpectrumAnalyser kept;
    juce::Random random (3);
    for (const auto& capture : captures)
    {
        std::vector<float> samples ((size_t) capture.count);
        for (int n = 0; n < capture.count; ++n)
            samples[(size_t) n] = 0.8f * (float) std::sin (2.0 * M_PI * 55.0 * n / capture.rate) + 0.1f * (random.nextFloat() - 0.5f);

        const auto reused = kept.compute (samples.data(), capture.count, capture.rate);
        const auto fresh = computeKickSpectrum (samples.data(), capture.count, capture.rate);
        ASSERT_TRUE (fresh.valid);
        EXPECT_EQ (reused.peak, fresh.peak) << capture.rate << " Hz, " << capture.count << " samples";
        for (int i = 0; i < kDisplayPoints; ++i)
            ASSERT_EQ (reused.bins[i], fresh.bins[i]) << capture.rate << " Hz, " << capture.count << " samples, point " << i;
    }
}
