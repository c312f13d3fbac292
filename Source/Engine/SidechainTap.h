#pragma once

namespace Thudlantern
{
// Per-sample hand-off from the engine to the kick and bass analysers. Called
// on the audio thread from inside DuckingEngine::process, so implementations
// must not allocate, lock or block.
struct SidechainTap
{
    virtual ~SidechainTap() = default;

    // Conditioned sidechain sample and the calibrator's level envelope (0 … 1);
    // only while the sidechain is usable.
    virtual void calibratorSample (float conditioned, float feedEnvelope01) = 0;

    // Conditioned sidechain sample for the kick spectrum; only while usable.
    virtual void kickSample (float conditioned) = 0;

    // Mean of the dry bass channels, for every processed sample.
    virtual void bassSample (float dryMean) = 0;
};
} // namespace Thudlantern
