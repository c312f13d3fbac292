#pragma once

#include <cmath>

namespace Thudlantern
{
// What the analysers get instead of a non-finite sample: one NaN or Inf would leave their filter
// state non-finite, and every curve they publish after it, until the next prepare.
inline float finiteOrSilence (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

// Block-wise hand-off from the engine to the kick and bass analysers: one call per analyser and
// block, so the engine's sample loops stay free of calls. Called on the audio thread from inside
// DuckingEngine::process, so implementations must not allocate, lock or block. Every sample handed
// over is finite; the arrays are valid only during the call.
struct SidechainTap
{
    virtual ~SidechainTap() = default;

    // Conditioned sidechain samples and the calibrator's level envelope (0 … 1) of each; only
    // while the sidechain is usable.
    virtual void calibratorBlock (const float* conditioned, const float* feedEnvelope01, int numSamples) = 0;

    // The same conditioned sidechain samples, for the kick spectrum; only while usable.
    virtual void kickBlock (const float* conditioned, int numSamples) = 0;

    // Mean of the dry bass channels, for every processed sample.
    virtual void bassBlock (const float* dryMeans, int numSamples) = 0;
};
} // namespace Thudlantern
