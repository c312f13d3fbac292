/*
 * Cuts the samples into 120 ms windows about 10 ms apart and gives each a frame: pitch from
 * autocorrelation, clarity from an FFT of the same windowed samples, level from the raw ones.
 * Frames are made in time order, because each one's cents are unwrapped against the frame before.
 * A second pass then looks for the longest run of good frames whose cents stay within 30 of each
 * other, and averages its frequency. Unusable or too short input returns early with no frames and
 * `ok` not set here.
 */
#pragma once

// The pitch tracker written the plain way, one step after the other, with a direct sum for every
// lag of every frame. It is the yardstick for the shipped tracker: the benchmark measures the
// speed-up against it and the tests require identical frames, lags and segments. Header-only so
// both can include it; not part of the plug-in.

#include "Analysis/Root/PitchTracker.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Thudlantern::Literal
{
struct FrameDetail
{
    // Pushed once per frame, so entry i belongs to `track.frames[i]`.
    int lag = 0; // winning autocorrelation lag, 0 without a lag range
};

inline PitchTrack trackPitch (const float* samples, int n, double sampleRate,
                              std::vector<FrameDetail>* details = nullptr)
{
    PitchTrack track;

    if (samples == nullptr || n <= 0 || !std::isfinite (sampleRate) || sampleRate <= 0.0)
        return track;

    const int W = static_cast<int> (sampleRate * 0.12);
    const int H = std::max (1, static_cast<int> (sampleRate * 0.01));
    const int last = n - W;

    if (last < 0 || W < 2)
        return track;

    const double twoPi = 6.283185307179586476925286766559;
    // Lags for 120 Hz down to 30 Hz: 400 to 1600 at 48 kHz. The cap at W - 1 leaves at least one
    // product in every sum.
    const int minLag = std::max (1, static_cast<int> (sampleRate / 120.0));
    const int maxLag = std::min (W - 1, static_cast<int> (sampleRate / 30.0));

    int order = 1;
    // The next power of two that holds the window: at 48 kHz, W = 5760 gives N = 8192, bins of
    // about 5.86 Hz, and a band from bin 5 to bin 21.
    while ((1 << order) < std::max (W, 2))
        ++order;
    const int N = 1 << order;
    const double binWidth = sampleRate / N;
    const int lo = std::max (1, static_cast<int> (std::floor (30.0 / binWidth)));
    const int hi = std::min (static_cast<int> (std::ceil (120.0 / binWidth)), N / 2);
    juce::dsp::FFT fft (order);
    std::vector<float> spectrum (static_cast<size_t> (2 * N));
    std::vector<float> w (static_cast<size_t> (W));

    auto magnitude = [&] (int k) -> double
    {
        if (k < 0 || k > N / 2)
            return 0.0;
        const double re = spectrum[static_cast<size_t> (2 * k)];
        const double im = spectrum[static_cast<size_t> (2 * k + 1)];
        return std::sqrt (re * re + im * im);
    };

    // Window starts go no further than one second in, however long the input is.
    for (int s = 0; s <= std::min (last, static_cast<int> (sampleRate)); s += H)
    {
        const float* x = samples + s;
        PitchFrame frame;
        frame.timeMs = s / sampleRate * 1000.0;

        for (int k = 0; k < W; ++k)
            w[static_cast<size_t> (k)] = static_cast<float> ((0.5 - 0.5 * std::cos (twoPi * k / (W - 1))) * x[k]);

        // Autocorrelation.
        bool flagA = false;
        int bestLag = 0;
        if (minLag <= maxLag)
        {
            double best = -1.0;
            bestLag = minLag;
            for (int L = minLag; L <= maxLag; ++L)
            {
                double sum = 0.0;
                for (int k = 0; k <= W - L - 1; ++k)
                    sum += static_cast<double> (w[static_cast<size_t> (k + L)]) *
                           static_cast<double> (w[static_cast<size_t> (k)]);
                // Longer lags have fewer products, so the sum is divided by their number;
                // otherwise short lags would be favoured.
                const double r = sum / static_cast<double> (W - L);
                if (r > best)
                {
                    best = r;
                    bestLag = L;
                }
            }
            // A winner at either end may only be the flank of a peak outside the range. Silence
            // lands here too: every lag scores 0, so the first one stays.
            flagA = bestLag == minLag || bestLag == maxLag;
            frame.frequency = sampleRate / bestLag;
        }

        // Spectral peak.
        bool flagB = false;
        // The transform works in place, so the previous frame's bins must be cleared; the zeros
        // past W are also the padding up to N.
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
        std::copy (w.begin(), w.end(), spectrum.begin());
        fft.performRealOnlyForwardTransform (spectrum.data(), true);
        if (lo <= hi)
        {
            int u = lo;
            double I = -1.0, sum = 0.0;
            int count = 0;
            for (int k = lo; k <= hi; ++k)
            {
                const double m = magnitude (k);
                if (m > I)
                {
                    I = m;
                    u = k;
                }
                sum += m;
                ++count;
            }
            const double others = count > 1 ? std::max ((sum - I) / (count - 1), 1e-9) : 1e-9;
            frame.clarityDb = 20.0 * std::log10 (std::max (I, 1e-9) / others);

            const double E = magnitude (u - 1), M = magnitude (u + 1);
            const double d = E - 2.0 * I + M;
            // Parabola through the peak and its neighbours: E = 6, I = 10, M = 8 gives d = -6 and
            // an offset of +0.17 bin, towards the stronger side. The result only serves the edge
            // check below; the frame's frequency stays the autocorrelation's.
            const double offset = std::abs (d) > 1e-12 ? std::clamp (0.5 * (E - M) / d, -0.5, 0.5) : 0.0;
            const double f = (u + offset) * binWidth;
            if (u == lo || u == hi)
            {
                // A neighbour just outside the band that is at least as strong means the real peak
                // lies out there.
                const int nb = u == lo ? u - 1 : u + 1;
                flagB = f < 30.0 || f > 120.0 || (nb >= 0 && nb <= N / 2 && magnitude (nb) >= I);
            }
        }
        frame.unreliable = flagA || flagB;

        double squares = 0.0;
        for (int k = 0; k < W; ++k)
            squares += static_cast<double> (x[k]) * static_cast<double> (x[k]);
        frame.rms = std::sqrt (squares / W);

        double c = 0.0;
        if (frame.frequency > 0.0)
        {
            const double v = 1200.0 * std::log2 (frame.frequency / 440.0);
            const double octave = std::floor (v / 1200.0);
            // Folds the pitch into one octave, 0 to 1200 cents above an A; 55 Hz and 440 Hz both
            // give 0.
            c = v - 1200.0 * octave;
        }
        if (!track.frames.empty())
        {
            const double previous = track.frames.back().cents;
            // Unwraps across the octave seam: after 1190, a folded 10 becomes 1210, so a small
            // glide does not look like a jump.
            while (c - previous > 600.0)
                c -= 1200.0;
            while (c - previous < -600.0)
                c += 1200.0;
        }
        frame.cents = c;

        track.frames.push_back (frame);
        if (details != nullptr)
            details->push_back ({ bestLag });
        // The first quiet frame is still stored, then tracking ends.
        if (frame.rms < 0.005)
            break;
    }

    track.ok = true;

    // Stable segment: the span is recomputed from scratch for every candidate run.
    auto good = [] (const PitchFrame& f) { return f.rms >= 0.005 && f.clarityDb >= 15.0 && !f.unreliable; };
    const int F = static_cast<int> (track.frames.size());
    int bestLength = 0, bestStart = 0;
    for (int i = 0; i < F; ++i)
    {
        if (!good (track.frames[static_cast<size_t> (i)]))
            continue;
        for (int j = i; j < F && good (track.frames[static_cast<size_t> (j)]); ++j)
        {
            double lowest = track.frames[static_cast<size_t> (i)].cents, highest = lowest;
            for (int k = i; k <= j; ++k)
            {
                lowest = std::min (lowest, track.frames[static_cast<size_t> (k)].cents);
                highest = std::max (highest, track.frames[static_cast<size_t> (k)].cents);
            }
            // More frames can only widen the span, so this start is finished.
            if (highest - lowest > 30.0)
                break;
            // Strictly longer, so the earliest of equally long runs wins.
            if (j - i + 1 > bestLength)
            {
                bestLength = j - i + 1;
                bestStart = i;
            }
        }
    }

    if (bestLength >= 5)
    {
        double logSum = 0.0, fMin = track.frames[static_cast<size_t> (bestStart)].frequency, fMax = fMin;
        for (int i = bestStart; i < bestStart + bestLength; ++i)
        {
            const double f = track.frames[static_cast<size_t> (i)].frequency;
            logSum += std::log2 (f);
            fMin = std::min (fMin, f);
            fMax = std::max (fMax, f);
        }
        track.segmentFound = true;
        // The mean is taken over log frequency, hence geometric; the clamp keeps rounding from
        // pushing it outside the run's own range.
        track.frequency = std::clamp (std::exp2 (logSum / bestLength), fMin, fMax);
        track.segmentStartMs = track.frames[static_cast<size_t> (bestStart)].timeMs;
        track.segmentEndMs = track.frames[static_cast<size_t> (bestStart + bestLength - 1)].timeMs;
    }

    return track;
}
} // namespace Thudlantern::Literal
