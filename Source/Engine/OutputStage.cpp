#include "Engine/OutputStage.h"

#include "Engine/Simd.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
// The block's channel pointers, resolved once so the sample loops only index.
struct OutputBuffers
{
    int numMain = 0;
    int numSidechain = 0;
    bool pairChannels = false; // each main channel is measured against its own kick channel
    float sidechainScale = 0.0f;
    const float* const* sidechain = nullptr;
    const float* dry[2] {};
    const float* carved[2] {};
    float* out[2] {};
    const float* kick[2] {};
};

namespace
{
// Headroom peaks of one run, lane by lane, folded into the run's peaks at its end.
template <typename V>
struct LanePeaks
{
    V dryPlusKick, wetPlusKick, sidechainMean, dry;

    void foldInto (HeadroomMeter::Peaks& run) const noexcept
    {
        using Peaks = HeadroomMeter::Peaks;
        Peaks::raise (run.dryPlusKick, largestLane (dryPlusKick));
        Peaks::raise (run.wetPlusKick, largestLane (wetPlusKick));
        Peaks::raise (run.sidechainMean, largestLane (sidechainMean));
        Peaks::raise (run.dry, largestLane (dry));
    }
};

// The ramps advance one sample at a time, whatever the lane count.
template <typename V>
void nextGains (OutputMix& mix, V& delta, V& bypass) noexcept
{
    float deltas[V::kLanes], bypasses[V::kLanes];
    for (int k = 0; k < V::kLanes; ++k)
    {
        const auto gains = mix.next();
        deltas[k] = gains.delta;
        bypasses[k] = gains.bypass;
    }

    delta = V::load (deltas);
    bypass = V::load (bypasses);
}

template <typename V>
void mixStep (const OutputBuffers& b, int i, V delta, V bypass, LanePeaks<V>& peaks) noexcept
{
    V sidechainMean (0.0f);
    if (b.numSidechain > 0)
    {
        V sum (0.0f);
        for (int c = 0; c < b.numSidechain; ++c)
            sum = sum + V::load (b.sidechain[c] + i);

        sidechainMean = b.numSidechain == 2 ? sum / V (2.0f) : (b.numSidechain == 1 ? sum : sum * V (b.sidechainScale));
        peaks.sidechainMean = raisePeak (peaks.sidechainMean, sidechainMean);
    }

    for (int c = 0; c < b.numMain; ++c)
    {
        // Read before writing: the host may process in place.
        const V dry = V::load (b.dry[c] + i);
        const V carved = V::load (b.carved[c] + i);
        OutputMix::mix (dry, carved, delta, bypass).store (b.out[c] + i);

        if (b.numSidechain > 0)
        {
            const V paired = b.pairChannels ? V::load (b.kick[c] + i) : sidechainMean;
            peaks.dryPlusKick = raisePeak (peaks.dryPlusKick, dry + paired);
            peaks.wetPlusKick = raisePeak (peaks.wetPlusKick, carved + paired);
        }

        peaks.dry = raisePeak (peaks.dry, dry);
    }
}

// Reads the output back rather than reusing the mix: the host's output
// channels may share memory, and the meter must see what the host gets.
template <typename V>
void meterStep (const OutputBuffers& b, int i, BandMeter& meter, double& bandPeak) noexcept
{
    V mean (0.0f);
    if (b.numMain == 2)
        mean = (V::load (b.out[0] + i) + V::load (b.out[1] + i)) * V (0.5f);
    else if (b.numMain == 1)
        mean = V::load (b.out[0] + i);

    float means[V::kLanes];
    mean.store (means);

    for (const float m : means)
        bandPeak = std::max (bandPeak, std::abs (meter.process (m)));
}
} // namespace

float OutputStage::process (const BlockIo& io, const float* const* wet, int numCarved) noexcept
{
    const int numMain = std::clamp (io.numMainChannels, 0, 2);
    const int numSamples = std::max (io.numSamples, 0);
    const int numSidechain = io.sidechain != nullptr ? std::max (io.numSidechainChannels, 0) : 0;
    const int n = std::clamp (numCarved, 0, numSamples);

    OutputBuffers buffers;
    buffers.numMain = numMain;
    buffers.numSidechain = numSidechain;
    buffers.pairChannels = numSidechain > 1 && numMain > 1;
    buffers.sidechainScale = numSidechain > 0 ? 1.0f / static_cast<float> (numSidechain) : 0.0f;
    buffers.sidechain = io.sidechain;

    for (int c = 0; c < numMain; ++c)
    {
        buffers.dry[c] = io.mainIn[c];
        buffers.carved[c] = wet[c];
        buffers.out[c] = io.mainOut[c];
        buffers.kick[c] = buffers.pairChannels ? io.sidechain[std::min (c, numSidechain - 1)] : nullptr;
    }

    // The band meter's recursion is a long chain of dependent operations; run
    // in the same loop as the mix, the mix fills the time it waits.
    double bandPeak = 0.0;
    if (mix.isRamping())
        mixCarved<true> (buffers, n, bandPeak);
    else
        mixCarved<false> (buffers, n, bandPeak);

    // Beyond the prepared block size nothing was carved: pass the input on.
    for (int c = 0; c < numMain; ++c)
        if (io.mainOut[c] != io.mainIn[c])
            std::copy (io.mainIn[c] + n, io.mainIn[c] + numSamples, io.mainOut[c] + n);

    for (int i = n; i < numSamples; ++i)
        meterStep<Float1> (buffers, i, bandMeter, bandPeak);

    bandMeter.recoverIfNonFinite();
    return static_cast<float> (bandPeak);
}

template <bool Ramping>
void OutputStage::mixCarved (const OutputBuffers& buffers, int numSamples, double& bandPeak) noexcept
{
    // Runs never cross a headroom window, so the peaks can live in registers.
    for (int i = 0; i < numSamples;)
    {
        const int start = i;
        const int end = i + static_cast<int> (std::min<int64_t> (numSamples - i, headroom.samplesToWindowEnd()));
        HeadroomMeter::Peaks run;

#if THUDLANTERN_HAS_SSE
        i = mixRun<Ramping, Float4> (buffers, i, end, run, bandPeak);
#endif
        i = mixRun<Ramping, Float1> (buffers, i, end, run, bandPeak);

        headroom.addRun (run, end - start);
    }
}

template <bool Ramping, typename V>
int OutputStage::mixRun (const OutputBuffers& buffers, int i, int end, HeadroomMeter::Peaks& run, double& bandPeak) noexcept
{
    const auto resting = mix.restingGains();
    V delta (resting.delta), bypass (resting.bypass);
    LanePeaks<V> peaks;

    // Local copies: the meter's recursion must not make a round trip through
    // memory on every sample.
    BandMeter localMeter = bandMeter;
    double localPeak = bandPeak;

    for (; i + V::kLanes <= end; i += V::kLanes)
    {
        if constexpr (Ramping)
            nextGains (mix, delta, bypass);

        mixStep (buffers, i, delta, bypass, peaks);
        meterStep<V> (buffers, i, localMeter, localPeak);
    }

    bandMeter = localMeter;
    bandPeak = localPeak;
    peaks.foldInto (run);
    return i;
}
} // namespace Thudlantern
