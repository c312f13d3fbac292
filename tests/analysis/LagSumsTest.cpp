#include "Analysis/Root/LagSums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace Thudlantern;

namespace
{
// Windowed-frame-like data: widened floats of mixed sign and size.
std::vector<double> frameOf (int length)
{
    std::vector<double> frame (static_cast<size_t> (length));
    uint32_t state = 99u;

    for (int k = 0; k < length; ++k)
    {
        state = state * 1664525u + 1013904223u;
        const double noise = static_cast<double> (state >> 8) / 8388608.0 - 1.0;
        frame[static_cast<size_t> (k)] = static_cast<float> (0.7 * std::sin (0.013 * k) + 0.05 * noise);
    }

    return frame;
}

struct RangeCase
{
    int frameLength, firstLag, lastLag;
};
} // namespace

// Every path must equal the one-lag-at-a-time loop bit for bit: the pitch tracker's choice of lag
// (first largest wins) depends on exact sums. The ranges cover whole and partial vector blocks and
// lags so long that no block fits the frame.
TEST (LagSums, EveryKernelEqualsThePlainLoopExactly)
{
    const RangeCase ranges[] = { { 5760, 400, 1600 }, { 5292, 367, 1470 }, { 11520, 800, 3200 }, { 300, 1, 299 },
                                 { 300, 270, 299 },   { 100, 3, 3 },       { 64, 10, 40 } };

    for (const auto kernel : { LagSumKernel::widest, LagSumKernel::sse2, LagSumKernel::scalar })
    {
        for (const auto& r : ranges)
        {
            const auto frame = frameOf (r.frameLength);
            std::vector<double> sums (static_cast<size_t> (r.lastLag - r.firstLag + 1), -1.0);
            lagSums (frame.data(), r.frameLength, r.firstLag, r.lastLag, sums.data(), kernel);

            for (int lag = r.firstLag; lag <= r.lastLag; ++lag)
            {
                double expected = 0.0;

                for (int k = 0; k < r.frameLength - lag; ++k)
                    expected += frame[static_cast<size_t> (k + lag)] * frame[static_cast<size_t> (k)];

                ASSERT_EQ (sums[static_cast<size_t> (lag - r.firstLag)], expected)
                    << "kernel " << static_cast<int> (kernel) << ", frame " << r.frameLength << ", lag " << lag;
            }
        }
    }
}
