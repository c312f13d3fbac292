#pragma once

#include <vector>

namespace Thudlantern
{
// One analysis frame of a captured kick: 0.12 s of audio, frames 10 ms apart.
struct PitchFrame
{
    double timeMs = 0.0;     // frame start in milliseconds from the start of the capture
    double frequency = 0.0;  // autocorrelation pitch in Hz; 0 when the rate leaves no lag range
    double rms = 0.0;        // of the raw (unwindowed) samples
    double cents = 0.0;      // pitch class against A 440 Hz, unwrapped against the previous frame
    double clarityDb = 0.0;  // spectral peak over the mean of the other bins in the search band
    bool unreliable = false; // an estimator found its maximum at the edge of its search range
};

// Pitch over time of one capture and the longest stretch in which it stays put.
struct PitchTrack
{
    bool ok = false; // false when the capture is shorter than one frame (then there are no frames)
    std::vector<PitchFrame> frames;
    bool segmentFound = false;
    double frequency = 0.0; // root from the stable segment, 0 without one
    double segmentStartMs = 0.0;
    double segmentEndMs = 0.0;
};

// Tracks the pitch of the first second of a kick capture. A pure function of its inputs: it
// allocates its own workspace once per call, so the calibrator's worker thread may call it
// while other threads track other captures. Above 48 kHz the capture is tracked at an integer
// fraction of its rate (TrackingRate); the frames keep the capture's time axis and their levels
// come from its own samples.
PitchTrack trackPitch (const float* samples, int numSamples, double sampleRate);
} // namespace Thudlantern
