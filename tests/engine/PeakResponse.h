#pragma once

// The frequency response of a peak filter's coefficients, worked out in
// double precision: what the coefficients say the filter does, whatever
// kernel runs them.

#include "Engine/PeakCoefficients.h"

#include <cmath>
#include <complex>

namespace Thudlantern::Testing
{
struct DirectForm
{
    double b0, b1, b2, a1, a2;
};

// b0 = 1 + p, a1 = b1 = −2 + sigma + d, a2 = 1 − d, b2 = a2 − p, each sum in double.
inline DirectForm directForm (const BiquadCoefficients& c)
{
    const double p = c.p, sigma = c.sigma, d = c.d;
    const double a2 = 1.0 - d;
    const double a1 = -2.0 + sigma + d;
    return { 1.0 + p, a1, a2 - p, a1, a2 };
}

// |H(e^jω)| at `hz`. Written in powers of v = 1 − e^−jω, whose low-frequency
// value is computed without cancellation, so the tiny sums near the poles
// keep their precision even at 384 kHz.
inline double magnitude (const DirectForm& c, double hz, double sampleRate)
{
    const double omega = 6.283185307179586476925286766559 * hz / sampleRate;
    const double halfSine = std::sin (0.5 * omega);
    const std::complex<double> v (2.0 * halfSine * halfSine, std::sin (omega));
    const auto poly = [v] (double c0, double c1, double c2) { return (c0 + c1 + c2) - v * (c1 + 2.0 * c2) + v * v * c2; };
    return std::abs (poly (c.b0, c.b1, c.b2)) / std::abs (poly (1.0, c.a1, c.a2));
}

inline double magnitudeDb (const DirectForm& c, double hz, double sampleRate, int stages = 1)
{
    return 20.0 * stages * std::log10 (magnitude (c, hz, sampleRate));
}

struct Dip
{
    double hz;
    double depthDb; // of one section
};

// The lowest point of the response within ±`spanCents` of `aroundHz`, by
// golden-section search over log frequency (the dip has no other minimum
// that close).
inline Dip findDip (const DirectForm& c, double aroundHz, double sampleRate, double spanCents = 50.0)
{
    const auto hzAt = [aroundHz] (double cents) { return aroundHz * std::exp2 (cents / 1200.0); };
    const auto db = [&] (double cents) { return magnitudeDb (c, hzAt (cents), sampleRate); };
    const double ratio = 0.5 * (std::sqrt (5.0) - 1.0);
    double lo = -spanCents, hi = spanCents;
    double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    double f1 = db (x1), f2 = db (x2);
    while (hi - lo > 1.0e-6)
    {
        if (f1 < f2)
        {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - ratio * (hi - lo);
            f1 = db (x1);
        }
        else
        {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + ratio * (hi - lo);
            f2 = db (x2);
        }
    }
    const double cents = 0.5 * (lo + hi);
    return { hzAt (cents), db (cents) };
}

inline double centsBetween (double hz, double referenceHz) { return 1200.0 * std::log2 (hz / referenceHz); }
} // namespace Thudlantern::Testing
