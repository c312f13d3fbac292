#pragma once

#include <cmath>

namespace Thudlantern
{
// What the analysers get instead of a non-finite sample: one NaN or Inf would leave their filter
// state non-finite, and every curve they publish after it, until the next prepare.
inline float finiteOrSilence (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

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

    // Mean of the dry bass channels, for every processed sample. Every sample handed over is finite.
    virtual void bassSample (float dryMean) = 0;
};
} // namespace Thudlantern
