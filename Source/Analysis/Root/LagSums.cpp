#include "Analysis/Root/LagSums.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#define THUDLANTERN_LAG_SUMS_SSE2 1
#include <emmintrin.h>
#else
#define THUDLANTERN_LAG_SUMS_SSE2 0
#endif

// Wider vectors are chosen at run time where the compiler can build them on request.
#if THUDLANTERN_LAG_SUMS_SSE2 && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define THUDLANTERN_LAG_SUMS_AVX 1
#include <immintrin.h>
#else
#define THUDLANTERN_LAG_SUMS_AVX 0
#endif

namespace Thudlantern
{
namespace
{
double singleLagSum (const double* frame, int frameLength, int lag) noexcept
{
    double sum = 0.0;

    for (int k = 0; k < frameLength - lag; ++k)
        sum += frame[k + lag] * frame[k];

    return sum;
}

// The products that the shorter lags of a block have beyond the ones all its lags share, added
// after the shared ones so that each sum still runs in ascending k.
template <int Lags>
void addBlockTails (const double* frame, int frameLength, int firstLag, int shared, double* acc) noexcept
{
    for (int j = 0; j < Lags - 1; ++j)
    {
        const int lag = firstLag + j;

        for (int k = shared; k < frameLength - lag; ++k)
            acc[j] += frame[k + lag] * frame[k];
    }
}

#if THUDLANTERN_LAG_SUMS_SSE2
// Sixteen lags in eight two-lane accumulators: enough independent additions to hide the adder's
// latency, and each frame sample is loaded once for all sixteen.
constexpr int kSseLags = 16;

void sseBlock (const double* frame, int frameLength, int firstLag, double* acc) noexcept
{
    __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    const int shared = frameLength - (firstLag + kSseLags - 1);

    for (int k = 0; k < shared; ++k)
    {
        const __m128d x = _mm_set1_pd (frame[k]);
        const double* p = frame + k + firstLag;
        a0 = _mm_add_pd (a0, _mm_mul_pd (_mm_loadu_pd (p), x));
        a1 = _mm_add_pd (a1, _mm_mul_pd (_mm_loadu_pd (p + 2), x));
        a2 = _mm_add_pd (a2, _mm_mul_pd (_mm_loadu_pd (p + 4), x));
        a3 = _mm_add_pd (a3, _mm_mul_pd (_mm_loadu_pd (p + 6), x));
        a4 = _mm_add_pd (a4, _mm_mul_pd (_mm_loadu_pd (p + 8), x));
        a5 = _mm_add_pd (a5, _mm_mul_pd (_mm_loadu_pd (p + 10), x));
        a6 = _mm_add_pd (a6, _mm_mul_pd (_mm_loadu_pd (p + 12), x));
        a7 = _mm_add_pd (a7, _mm_mul_pd (_mm_loadu_pd (p + 14), x));
    }

    _mm_storeu_pd (acc, a0);
    _mm_storeu_pd (acc + 2, a1);
    _mm_storeu_pd (acc + 4, a2);
    _mm_storeu_pd (acc + 6, a3);
    _mm_storeu_pd (acc + 8, a4);
    _mm_storeu_pd (acc + 10, a5);
    _mm_storeu_pd (acc + 12, a6);
    _mm_storeu_pd (acc + 14, a7);
    addBlockTails<kSseLags> (frame, frameLength, firstLag, shared, acc);
}
#endif

#if THUDLANTERN_LAG_SUMS_AVX
// The same with four-lane accumulators: 32 lags per pass. Multiply and add stay separate
// instructions (no contraction), although a fused one would round identically here because the
// products are exact.
constexpr int kAvxLags = 32;

__attribute__ ((target ("avx"))) void avxBlock (const double* frame, int frameLength, int firstLag,
                                                double* acc) noexcept
{
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    const int shared = frameLength - (firstLag + kAvxLags - 1);

    for (int k = 0; k < shared; ++k)
    {
        const __m256d x = _mm256_broadcast_sd (frame + k);
        const double* p = frame + k + firstLag;
        a0 = _mm256_add_pd (a0, _mm256_mul_pd (_mm256_loadu_pd (p), x));
        a1 = _mm256_add_pd (a1, _mm256_mul_pd (_mm256_loadu_pd (p + 4), x));
        a2 = _mm256_add_pd (a2, _mm256_mul_pd (_mm256_loadu_pd (p + 8), x));
        a3 = _mm256_add_pd (a3, _mm256_mul_pd (_mm256_loadu_pd (p + 12), x));
        a4 = _mm256_add_pd (a4, _mm256_mul_pd (_mm256_loadu_pd (p + 16), x));
        a5 = _mm256_add_pd (a5, _mm256_mul_pd (_mm256_loadu_pd (p + 20), x));
        a6 = _mm256_add_pd (a6, _mm256_mul_pd (_mm256_loadu_pd (p + 24), x));
        a7 = _mm256_add_pd (a7, _mm256_mul_pd (_mm256_loadu_pd (p + 28), x));
    }

    _mm256_storeu_pd (acc, a0);
    _mm256_storeu_pd (acc + 4, a1);
    _mm256_storeu_pd (acc + 8, a2);
    _mm256_storeu_pd (acc + 12, a3);
    _mm256_storeu_pd (acc + 16, a4);
    _mm256_storeu_pd (acc + 20, a5);
    _mm256_storeu_pd (acc + 24, a6);
    _mm256_storeu_pd (acc + 28, a7);
    _mm256_zeroupper();
    addBlockTails<kAvxLags> (frame, frameLength, firstLag, shared, acc);
}

bool cpuHasAvx() noexcept
{
    static const bool hasAvx = __builtin_cpu_supports ("avx");
    return hasAvx;
}
#endif

// Blocks of Lags lags; the last block may run past lastLag (its extra sums are dropped) as long
// as its longest lag still fits the frame; lags that do not fit any block are summed one by one.
template <int Lags, typename Block>
int sumInBlocks (const double* frame, int frameLength, int firstLag, int lastLag, double* sums, Block block) noexcept
{
    double acc[Lags];
    int lag = firstLag;

    for (; lag <= lastLag && lag + Lags - 1 <= frameLength - 1; lag += Lags)
    {
        block (frame, frameLength, lag, acc);
        std::copy (acc, acc + std::min (Lags, lastLag - lag + 1), sums + (lag - firstLag));
    }

    return lag;
}
} // namespace

void lagSums (const double* frame, int frameLength, int firstLag, int lastLag, double* sums,
              LagSumKernel kernel) noexcept
{
    int lag = firstLag;

#if THUDLANTERN_LAG_SUMS_AVX
    if (kernel == LagSumKernel::widest && cpuHasAvx())
        lag = sumInBlocks<kAvxLags> (frame, frameLength, lag, lastLag, sums + (lag - firstLag), avxBlock);
#endif
#if THUDLANTERN_LAG_SUMS_SSE2
    if (kernel != LagSumKernel::scalar)
        lag = sumInBlocks<kSseLags> (frame, frameLength, lag, lastLag, sums + (lag - firstLag), sseBlock);
#endif

    for (; lag <= lastLag; ++lag)
        sums[lag - firstLag] = singleLagSum (frame, frameLength, lag);
}
} // namespace Thudlantern
