#include "Engine/OutputStage.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
float OutputStage::process (const BlockIo& io, const float* const* wet, int numCarved) noexcept
{
    const int numMain = std::clamp (io.numMainChannels, 0, 2);
    const int numSamples = std::max (io.numSamples, 0);
    const int numSidechain = io.sidechain != nullptr ? std::max (io.numSidechainChannels, 0) : 0;
    const int n = std::clamp (numCarved, 0, numSamples);

    if (mix.isRamping())
        mixSamples<true> (io, wet, n, numMain, numSidechain);
    else
        mixSamples<false> (io, wet, n, numMain, numSidechain);

    // Beyond the prepared block size nothing was carved: pass the input on.
    for (int c = 0; c < numMain; ++c)
        if (io.mainOut[c] != io.mainIn[c])
            std::copy (io.mainIn[c] + n, io.mainIn[c] + numSamples, io.mainOut[c] + n);

    // A pass of its own: the meter's recursion would otherwise hold up the mix.
    double bandPeak = 0.0;
    if (numMain > 0)
    {
        const float* left = io.mainOut[0];
        const float* right = io.mainOut[numMain - 1];
        const float scale = numMain == 2 ? 0.5f : 1.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const float mean = numMain == 2 ? (left[i] + right[i]) * scale : left[i];
            bandPeak = std::max (bandPeak, std::abs (bandMeter.process (mean)));
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            bandPeak = std::max (bandPeak, std::abs (bandMeter.process (0.0)));
    }

    bandMeter.recoverIfNonFinite();
    return static_cast<float> (bandPeak);
}

template <bool Ramping>
void OutputStage::mixSamples (const BlockIo& io, const float* const* wet, int numSamples, int numMain, int numSidechain) noexcept
{
    using Peaks = HeadroomMeter::Peaks;

    const bool pairChannels = numSidechain > 1 && numMain > 1;
    const float sidechainScale = numSidechain > 0 ? 1.0f / static_cast<float> (numSidechain) : 0.0f;
    auto gains = mix.restingGains();

    const float* dryIn[2] = { nullptr, nullptr };
    const float* carvedIn[2] = { nullptr, nullptr };
    float* out[2] = { nullptr, nullptr };
    const float* kick[2] = { nullptr, nullptr };

    for (int c = 0; c < numMain; ++c)
    {
        dryIn[c] = io.mainIn[c];
        carvedIn[c] = wet[c];
        out[c] = io.mainOut[c];
        kick[c] = pairChannels ? io.sidechain[std::min (c, numSidechain - 1)] : nullptr;
    }

    // Runs never cross a headroom window, so the peaks can live in registers.
    for (int i = 0; i < numSamples;)
    {
        const int end = i + static_cast<int> (std::min<int64_t> (numSamples - i, headroom.samplesToWindowEnd()));
        const int start = i;
        Peaks run;

        for (; i < end; ++i)
        {
            if constexpr (Ramping)
                gains = mix.next();

            float sidechainMean = 0.0f;
            if (numSidechain > 0)
            {
                float sum = 0.0f;
                for (int c = 0; c < numSidechain; ++c)
                    sum += io.sidechain[c][i];

                sidechainMean = numSidechain == 2 ? sum / 2.0f : (numSidechain == 1 ? sum : sum * sidechainScale);
                Peaks::raise (run.sidechainMean, sidechainMean);
            }

            for (int c = 0; c < numMain; ++c)
            {
                // Read before writing: the host may process in place.
                const float dry = dryIn[c][i];
                const float carved = carvedIn[c][i];
                out[c][i] = OutputMix::mix (dry, carved, gains);

                if (numSidechain > 0)
                {
                    const float paired = pairChannels ? kick[c][i] : sidechainMean;
                    Peaks::raise (run.dryPlusKick, dry + paired);
                    Peaks::raise (run.wetPlusKick, carved + paired);
                }

                Peaks::raise (run.dry, dry);
            }
        }

        headroom.addRun (run, end - start);
    }
}

} // namespace Thudlantern
