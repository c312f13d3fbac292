#include "Analysis/Root/PitchTracker.h"

#include "Analysis/Root/AutocorrelationPitch.h"
#include "Analysis/Snapshot/SpectralPeak.h"
#include "Analysis/Root/StableSegment.h"
#include "Analysis/Root/TrackingRate.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace
{
constexpr double kFrameSeconds = 0.12;
constexpr double kHopSeconds = 0.01;
constexpr double kTwoPi = 6.283185307179586476925286766559;
// Below this the kick has decayed; the frame that crosses it is the last one kept.
constexpr double kStopRms = 0.005;

// Pitch class in cents above A (0 to 1200); 0 when there is no pitch.
double pitchClassCents (double frequency) noexcept
{
    if (frequency <= 0.0)
        return 0.0;

    const double v = 1200.0 * std::log2 (frequency / 440.0);
    const double octave = std::floor (v / 1200.0);
    return v - 1200.0 * octave;
}

// Moves c by whole octaves to within half an octave of the previous frame, so that a pitch
// crossing A does not jump by 1200 cents.
double unwrapCents (double c, double previous) noexcept
{
    while (c - previous > 600.0)
        c -= 1200.0;

    while (c - previous < -600.0)
        c += 1200.0;

    return c;
}

double frameRms (const float* x, int length) noexcept
{
    double sum = 0.0;

    for (int k = 0; k < length; ++k)
        sum += static_cast<double> (x[k]) * static_cast<double> (x[k]);

    return std::sqrt (sum / length);
}

// What the frames are measured on: the estimators' samples at the rate they work at, and the
// capture as it came, whose own samples give each frame's level. Each tracked sample stands for
// `capturedPerSample` captured ones.
struct TrackingInput
{
    const float* samples;
    int numSamples;
    double sampleRate;
    const float* captured;
    int capturedPerSample;
};

PitchTrack trackFrames (const TrackingInput& input)
{
    PitchTrack track;
    const float* samples = input.samples;
    const int numSamples = input.numSamples;
    const double sampleRate = input.sampleRate;

    const int frameLength = static_cast<int> (sampleRate * kFrameSeconds);
    const int hop = std::max (1, static_cast<int> (sampleRate * kHopSeconds));
    const int last = numSamples - frameLength;

    // A frame needs two samples for its window; rates that give less are treated like a capture
    // too short for a frame.
    if (last < 0 || frameLength < 2)
        return track;

    const int lastStart = std::min (last, static_cast<int> (sampleRate));

    std::vector<double> hann (static_cast<size_t> (frameLength));

    for (int k = 0; k < frameLength; ++k)
        hann[static_cast<size_t> (k)] = 0.5 - 0.5 * std::cos (kTwoPi * k / (frameLength - 1));

    std::vector<float> windowed (static_cast<size_t> (frameLength));
    AutocorrelationPitch autocorrelation (frameLength, sampleRate);
    SpectralPeak spectral (frameLength, sampleRate);
    track.frames.reserve (static_cast<size_t> (lastStart / hop + 1));

    for (int start = 0; start <= lastStart; start += hop)
    {
        const float* x = samples + start;

        for (int k = 0; k < frameLength; ++k)
            windowed[static_cast<size_t> (k)] = static_cast<float> (hann[static_cast<size_t> (k)] * x[k]);

        const auto pitch = autocorrelation.estimate (windowed.data());
        const auto peak = spectral.estimate (windowed.data());

        PitchFrame frame;
        frame.timeMs = start / sampleRate * 1000.0;
        frame.frequency = pitch.frequency;
        frame.unreliable = pitch.atEdge || peak.atEdge;
        frame.clarityDb = peak.clarityDb;
        // The level of the captured samples the frame spans, energy above the tracked band
        // included, so the rms floor means the same at every rate.
        frame.rms = frameRms (input.captured + start * input.capturedPerSample, frameLength * input.capturedPerSample);

        const double c = pitchClassCents (frame.frequency);
        frame.cents = track.frames.empty() ? c : unwrapCents (c, track.frames.back().cents);

        track.frames.push_back (frame);

        if (frame.rms < kStopRms)
            break;
    }

    track.ok = true;

    const auto segment = findStableSegment (track.frames);

    if (segment.found)
    {
        track.segmentFound = true;
        track.frequency = segment.frequency;
        track.segmentStartMs = track.frames[static_cast<size_t> (segment.firstFrame)].timeMs;
        track.segmentEndMs = track.frames[static_cast<size_t> (segment.lastFrame)].timeMs;
    }

    return track;
}
} // namespace

PitchTrack trackPitch (const float* samples, int numSamples, double sampleRate)
{
    if (samples == nullptr || numSamples <= 0 || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return {};

    const int factor = TrackingRate::decimationFactor (sampleRate);

    if (factor == 1)
        return trackFrames ({ samples, numSamples, sampleRate, samples, 1 });

    // A factor that leaves less than a frame's two samples would only cost a filter design.
    if (numSamples / factor < 2)
        return {};

    const auto decimated = TrackingRate::decimate (samples, numSamples, factor);
    return trackFrames ({ decimated.data(), static_cast<int> (decimated.size()), sampleRate / factor, samples, factor });
}
} // namespace Thudlantern
