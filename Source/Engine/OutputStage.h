#pragma once

#include "Engine/BandMeter.h"
#include "Engine/BlockIo.h"
#include "Engine/HeadroomMeter.h"
#include "Engine/OutputMix.h"

namespace Thudlantern
{
struct OutputBuffers; // one block's channel pointers, see OutputStage.cpp

// Everything after the carve: the delta and bypass crossfades into the host's
// output, the pass-through of samples beyond the prepared block size, and the
// headroom and band meters that watch the result. Audio thread.
class OutputStage
{
public:
    struct BlockSetup
    {
        double sampleRate;
        float carveFrequencyHz;
        float q;
        bool bypass;         // also set while the sidechain is unusable
        bool delta;
        bool headroomArmed;
    };

    void prepare (double sampleRate, bool bypassOn, bool deltaOn) noexcept
    {
        mix.prepare (sampleRate, bypassOn, deltaOn);
        headroom.prepare (sampleRate);
        bandMeter.reset();
    }

    void beginBlock (const BlockSetup& setup) noexcept
    {
        bandMeter.design (setup.sampleRate, setup.carveFrequencyHz, setup.q);
        mix.setTargets (setup.bypass, setup.delta);
        headroom.setArmed (setup.headroomArmed);
    }

    // Mixes `wet` (numCarved samples per main channel) with the dry input into
    // the output, copies any samples beyond that, meters all of it and returns
    // the block's band peak.
    float process (const BlockIo& io, const float* const* wet, int numCarved) noexcept;

    float headroomDb() const noexcept { return headroom.headroomDb(); }
    const OutputMix& outputMix() const noexcept { return mix; }

private:
    template <bool Ramping>
    void mixCarved (const OutputBuffers& buffers, int numSamples, double& bandPeak) noexcept;

    // Mixes and meters [i, end) in steps of V::kLanes samples while whole
    // steps fit; returns where it stopped.
    template <bool Ramping, typename V>
    int mixRun (const OutputBuffers& buffers, int i, int end, HeadroomMeter::Peaks& run, double& bandPeak) noexcept;

    OutputMix mix;
    HeadroomMeter headroom;
    BandMeter bandMeter;
};
} // namespace Thudlantern
