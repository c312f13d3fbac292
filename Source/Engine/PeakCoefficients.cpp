#include "Engine/PeakCoefficients.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Thudlantern
{
namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr float kMinimumFrequencyHz = 2.0f;
constexpr float kSilenceDb = -100.0f;

// 10^y = 2^(y log2 10), in double with a polynomial, rounded to float. The
// double result is exact to about 1e-15, so its rounding gives the correctly
// rounded factor, which is what the power function returns too, except where
// the exact value lies within a hair of a rounding boundary: there the power
// function itself decides. The factors, and so the carve, stay bit for bit
// those of the power function.
constexpr double kLog2Of10Quarter = 0.25 * 3.321928094887362347870319429489390175864831393;
constexpr double kRoundingBias = 6755399441055744.0; // 1.5 × 2^52: x + it − it rounds x to an integer
constexpr double kLowestExponent = -120.0, kHighestExponent = 30.0;
// Relative half-width of the band around a float rounding boundary that is
// left to the power function: 2^-33, about 1/500 of a float step, a thousand
// times the polynomial's error. Hits about one factor in a thousand.
constexpr double kBoundaryBand = 1.1641532182693481e-10;

// Taylor coefficients of 2^f = e^(f ln 2); degree 10 leaves under 3e-13 on [−½, ½].
constexpr double kExp2[] = { 1.0,
                             0.69314718055994530942,
                             0.24022650695910071233,
                             0.055504108664821579953,
                             0.0096181291076284771620,
                             0.0013333558146428443423,
                             1.5403530393381609955e-4,
                             1.5252733804059840280e-5,
                             1.3215486790144309489e-6,
                             1.0178086009239699728e-7,
                             7.0549116208011233298e-9 };

double exp2Fraction (double f) noexcept
{
    double p = kExp2[10];
    for (int k = 9; k >= 0; --k)
        p = p * f + kExp2[k];
    return p;
}

// 2^x for x already clamped to [kLowestExponent, kHighestExponent].
double exp2Clamped (double x) noexcept
{
    const double biased = x + kRoundingBias;
    const double n = biased - kRoundingBias;
    int64_t biasedBits, biasBits;
    std::memcpy (&biasedBits, &biased, sizeof (biased));
    std::memcpy (&biasBits, &kRoundingBias, sizeof (kRoundingBias));
    const auto exponent = static_cast<uint64_t> (biasedBits - biasBits + 1023) << 52;
    double scale;
    std::memcpy (&scale, &exponent, sizeof (scale));
    return exp2Fraction (x - n) * scale;
}

bool nearRoundingBoundary (double value) noexcept
{
    return static_cast<float> (value * (1.0 - kBoundaryBand)) != static_cast<float> (value * (1.0 + kBoundaryBand));
}

void fastPeakGainFactorsScalar (const float* gainsDb, int numSamples, float* fullFactors, float* quarterFactors) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float gainDb = gainsDb[i];
        // The very division of peakGainFactor(); a quarter of its result is
        // exactly the quarter gain's, so one exponential serves both.
        const double x = std::min (std::max (static_cast<double> (gainDb / 20.0f) * kLog2Of10Quarter, kLowestExponent), kHighestExponent);
        const double quarter = exp2Clamped (x);
        const double squared = quarter * quarter;
        const double full = squared * squared;

        fullFactors[i] = ! (gainDb > kSilenceDb) ? 0.0f : nearRoundingBoundary (full) ? peakGainFactor (gainDb) : static_cast<float> (full);
        quarterFactors[i] = ! (gainDb > 4.0f * kSilenceDb)   ? 0.0f
                            : nearRoundingBoundary (quarter) ? peakGainFactor (0.25f * gainDb)
                                                             : static_cast<float> (quarter);
    }
}

#if THUDLANTERN_HAS_SSE
// exp2Clamped() of two lanes (clamped here; a NaN lane comes out as some number).
__m128d exp2Lanes (__m128d x) noexcept
{
    // maxpd returns its second operand for a NaN.
    x = _mm_min_pd (_mm_max_pd (x, _mm_set1_pd (kLowestExponent)), _mm_set1_pd (kHighestExponent));
    const __m128d bias = _mm_set1_pd (kRoundingBias);
    const __m128d biased = _mm_add_pd (x, bias);
    const __m128d n = _mm_sub_pd (biased, bias);
    const __m128i exponent = _mm_add_epi64 (_mm_sub_epi64 (_mm_castpd_si128 (biased), _mm_castpd_si128 (bias)), _mm_set1_epi64x (1023));
    const __m128d scale = _mm_castsi128_pd (_mm_slli_epi64 (exponent, 52));

    const __m128d f = _mm_sub_pd (x, n);
    __m128d p = _mm_set1_pd (kExp2[10]);
    for (int k = 9; k >= 0; --k)
        p = _mm_add_pd (_mm_mul_pd (p, f), _mm_set1_pd (kExp2[k]));
    return _mm_mul_pd (p, scale);
}

// Four doubles to floats, and a mask of the lanes near a rounding boundary.
__m128 roundLanes (__m128d low, __m128d high, int& nearBoundary) noexcept
{
    const __m128d below = _mm_set1_pd (1.0 - kBoundaryBand), above = _mm_set1_pd (1.0 + kBoundaryBand);
    const auto toFloats = [] (__m128d l, __m128d h) noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (l), _mm_cvtpd_ps (h)); };
    const __m128 lower = toFloats (_mm_mul_pd (low, below), _mm_mul_pd (high, below));
    const __m128 upper = toFloats (_mm_mul_pd (low, above), _mm_mul_pd (high, above));
    nearBoundary = _mm_movemask_ps (_mm_cmpneq_ps (lower, upper));
    return toFloats (low, high);
}
#endif
} // namespace

float peakGainFactor (float gainDb) noexcept { return gainDb > kSilenceDb ? std::pow (10.0f, gainDb / 20.0f) : 0.0f; }

void fastPeakGainFactors (const float* gainsDb, int numSamples, float* fullFactors, float* quarterFactors) noexcept
{
    int i = 0;
#if THUDLANTERN_HAS_SSE
    const __m128d log2Of10Quarter = _mm_set1_pd (kLog2Of10Quarter);
    // A resting gain (the carve idle, or held at full depth) repeats the last factors.
    __m128 restingGain = _mm_set1_ps (std::numeric_limits<float>::quiet_NaN());
    __m128 restingFull = _mm_setzero_ps(), restingQuarter = _mm_setzero_ps();

    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 gainDb = _mm_loadu_ps (gainsDb + i);
        if (_mm_movemask_ps (_mm_cmpeq_ps (gainDb, restingGain)) == 0b1111)
        {
            _mm_storeu_ps (fullFactors + i, restingFull);
            _mm_storeu_ps (quarterFactors + i, restingQuarter);
            continue;
        }

        const __m128 y = _mm_div_ps (gainDb, _mm_set1_ps (20.0f));
        const __m128d quarterLow = exp2Lanes (_mm_mul_pd (_mm_cvtps_pd (y), log2Of10Quarter));
        const __m128d quarterHigh = exp2Lanes (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (y, y)), log2Of10Quarter));
        const __m128d squaredLow = _mm_mul_pd (quarterLow, quarterLow), squaredHigh = _mm_mul_pd (quarterHigh, quarterHigh);

        int fullNearBoundary = 0, quarterNearBoundary = 0;
        const __m128 full = roundLanes (_mm_mul_pd (squaredLow, squaredLow), _mm_mul_pd (squaredHigh, squaredHigh), fullNearBoundary);
        const __m128 quarter = roundLanes (quarterLow, quarterHigh, quarterNearBoundary);

        // A NaN gain compares false, as in peakGainFactor().
        _mm_storeu_ps (fullFactors + i, _mm_and_ps (full, _mm_cmpgt_ps (gainDb, _mm_set1_ps (kSilenceDb))));
        _mm_storeu_ps (quarterFactors + i, _mm_and_ps (quarter, _mm_cmpgt_ps (gainDb, _mm_set1_ps (4.0f * kSilenceDb))));

        if ((fullNearBoundary | quarterNearBoundary) != 0)
            for (int k = 0; k < 4; ++k)
            {
                if ((fullNearBoundary >> k) & 1)
                    fullFactors[i + k] = peakGainFactor (gainsDb[i + k]);
                if ((quarterNearBoundary >> k) & 1)
                    quarterFactors[i + k] = peakGainFactor (0.25f * gainsDb[i + k]);
            }

        restingGain = _mm_set1_ps (gainsDb[i + 3]);
        restingFull = _mm_set1_ps (fullFactors[i + 3]);
        restingQuarter = _mm_set1_ps (quarterFactors[i + 3]);
    }
#endif
    fastPeakGainFactorsScalar (gainsDb + i, numSamples - i, fullFactors + i, quarterFactors + i);
}

void PeakCoefficientMaker::setup (double sampleRate, float frequencyHz, float q) noexcept
{
    const double omega = kTwoPi * static_cast<double> (std::max (frequencyHz, kMinimumFrequencyHz)) / sampleRate;
    const double halfSine = std::sin (0.5 * omega);
    alpha = static_cast<float> (std::sin (omega) / (2.0 * static_cast<double> (q)));
    twoAlpha = 2.0f * alpha;
    sigma = static_cast<float> (4.0 * halfSine * halfSine);
}
} // namespace Thudlantern
