/*
 * Turns a pitch track into a detection result: a note with a confidence, or a status that says why
 * no root was found. rootResultFromTrack() reports a root when the track's segment has a frequency
 * inside the accepted range; it measures pitch spread and mean clarity over that segment and
 * passes both to rootConfidence(). Otherwise failureStatus() judges the whole track, using
 * glideFraction() and centsRange(), and the strongest spectrum frequency, if given, supplies a
 * fallback note. Nothing is kept between calls.
 */
#include "Analysis/Root/RootResult.h"
#include "Engine/NoteArithmetic.h"

#include "Analysis/Root/NoteMapping.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
// B0 and C4, each widened by a quarter tone.
const double kQuarterTone = std::exp2 (1.0 / 24.0);
const double kLowestRootHz = Notes::frequencyOfMidi ((double) Notes::kLowestRootMidi) / kQuarterTone;
const double kHighestRootHz = Notes::frequencyOfMidi ((double) Notes::kHighestRootMidi) * kQuarterTone;

constexpr double kNarrowSpreadCents = 26.0;
constexpr int kMinFrames = 5;
constexpr double kMinMeanRms = 0.02;
constexpr int kMinGlideFrames = 8;
constexpr double kGlideAgreement = 0.75;
constexpr double kWideRangeCents = 300.0;
constexpr double kStepEpsilon = 1.0e-6;

double centsRange (const std::vector<PitchFrame>& frames) noexcept
{
    // For an empty range minmax_element returns the end iterator twice, which must not be
    // dereferenced.
    if (frames.empty())
        return 0.0;

    const auto [lowest, highest] =
        std::minmax_element (frames.begin(), frames.end(), [] (const auto& a, const auto& b) { return a.cents < b.cents; });
    return highest->cents - lowest->cents;
}

int failureStatus (const std::vector<PitchFrame>& frames) noexcept
{
    // The first check that applies decides the status, so the order matters. This one also keeps
    // the division by the frame count below away from zero.
    if (static_cast<int> (frames.size()) < kMinFrames)
        return CalibrationResultForUI::kTooFewFrames;

    double rmsSum = 0.0;

    for (const auto& frame : frames)
        rmsSum += frame.rms;

    if (rmsSum / static_cast<double> (frames.size()) < kMinMeanRms)
        return CalibrationResultForUI::kTooQuiet;

    // Eight moving frames make seven steps, so at least six must agree: 6/7 is 0.86, while 5/7 is
    // 0.71 and misses the limit. Tested before the range, because a long glide would otherwise be
    // reported as a wide range.
    if (static_cast<int> (frames.size()) >= kMinGlideFrames && glideFraction (frames) >= kGlideAgreement)
        return CalibrationResultForUI::kGlide;

    if (centsRange (frames) >= kWideRangeCents)
        return CalibrationResultForUI::kPitchRangeTooWide;

    return CalibrationResultForUI::kNoStableSegment;
}
} // namespace

// At 15 dB clarity a spread of 10 cents gives 67 percent and one of 26 cents gives 8.
int rootConfidence (double spreadCents, double meanClarityDb) noexcept
{
    // Logistic in spread and clarity: near-certain only for a narrow, clearly tonal segment.
    const double percent = 100.0 / (1.0 + std::exp (26.958822 + 0.194493 * spreadCents - 1.974905 * meanClarityDb));
    return static_cast<int> (std::round (percent)); // std::round takes halves away from zero
}

double glideFraction (const std::vector<PitchFrame>& frames) noexcept
{
    if (frames.size() < 2)
        return 0.0;

    const double overall = frames.back().cents - frames.front().cents;

    if (std::abs (overall) < kStepEpsilon)
        return 0.0;

    int counted = 0;
    int agreeing = 0;

    for (size_t i = 1; i < frames.size(); ++i)
    {
        const double step = frames[i].cents - frames[i - 1].cents;

        // A flat step has no direction, so it leaves both counts alone. Cents of 0, -10, -10, -20,
        // -15 fall overall; two of the three counted steps fall too, which gives 0.67.
        if (std::abs (step) < kStepEpsilon)
            continue;

        ++counted;

        if ((step > 0.0) == (overall > 0.0))
            ++agreeing;
    }

    return counted > 0 ? static_cast<double> (agreeing) / counted : 0.0;
}

CalibrationResultForUI rootResultFromTrack (const PitchTrack& track, std::optional<double> strongestFrequency)
{
    CalibrationResultForUI result;

    // A segment whose pitch lies outside the root range takes the failure path below, like a track
    // without a segment.
    if (track.segmentFound && track.frequency >= kLowestRootHz && track.frequency <= kHighestRootHz)
    {
        double lowest = 0.0, highest = 0.0, claritySum = 0.0;
        int inSegment = 0;

        for (const auto& frame : track.frames)
        {
            if (frame.timeMs < track.segmentStartMs || frame.timeMs > track.segmentEndMs)
                continue;

            // The first frame inside the segment seeds both extremes. Starting from the zeros
            // would turn cents of 1200 and 1210 into a spread of 1210 instead of 10.
            lowest = inSegment == 0 ? frame.cents : std::min (lowest, frame.cents);
            highest = inSegment == 0 ? frame.cents : std::max (highest, frame.cents);
            claritySum += frame.clarityDb;
            ++inSegment;
        }

        const double spread = highest - lowest;
        const double meanClarity = inSegment > 0 ? claritySum / inSegment : 0.0;
        const auto note = mapFrequencyToNote (track.frequency);

        result.confidence = rootConfidence (spread, meanClarity);
        result.rootIndex = note.rootIndex;
        result.octIndex = note.octIndex;
        result.tuneSemitones = note.tuneSemitones;
        // The spread alone picks between the two found statuses; a low confidence doesn't change
        // it.
        result.status = spread <= kNarrowSpreadCents ? CalibrationResultForUI::kRootFound : CalibrationResultForUI::kRootFoundWide;
        result.statusText = juce::String (result.confidence) + "% SURE KICK ROOT = " + noteText (note.rootIndex, note.octIndex);
        return result;
    }

    result.status = failureStatus (track.frames);

    // The status stays a failure; hasStrongest marks the note as coming from the spectrum and not
    // from the track.
    if (strongestFrequency.has_value())
    {
        const auto note = mapFrequencyToNote (*strongestFrequency);
        result.rootIndex = note.rootIndex;
        result.octIndex = note.octIndex;
        result.tuneSemitones = note.tuneSemitones;
        result.hasStrongest = true;
    }

    return result;
}
} // namespace Thudlantern
