#pragma once

#include "Engine/BlockIo.h"
#include "Engine/CarveChannel.h"
#include "Engine/CarveCoefficientCache.h"
#include "Engine/DuckDetector.h"
#include "Engine/OutputStage.h"
#include "Engine/SidechainMonitor.h"
#include "Engine/SidechainTap.h"
#include "Engine/StereoCarve.h"

#include <array>
#include <vector>

namespace Thudlantern
{
// The real-time path: sidechain monitor, duck detector, carve filters, output
// mix and meters. The processor owns one, prepares it from prepareToPlay and
// runs it from processBlock. All state belongs to the audio thread; prepare()
// runs on whichever thread the host prepares from, never during process().
class DuckingEngine
{
public:
    static constexpr int kMaxChannels = 2;

    DuckingEngine() noexcept;

    // Allocates the wet buffer; clears every filter, envelope and meter.
    void prepare (double sampleRate, int maximumBlockSize, bool bypassOn, bool deltaOn);

    // Never allocates, locks or waits. `tap` may be null.
    BlockResult process (const BlockIo& io, const BlockSettings& settings, SidechainTap* tap) noexcept;

    void resetCalibratorFeed() noexcept { detector.resetCalibratorFeed(); }

    // The carve's gain factors from the power function for every sample.
    // By default they come from fastPeakGainFactors(): the same bits nearly
    // always, at a fraction of the cost. The reference for tests and
    // benchmarks. Not during process().
    void setExactGainFactors (bool exact) noexcept { exactGainFactors = exact; }
    bool hasExactGainFactors() const noexcept { return exactGainFactors; }

    bool sidechainIsCopy() const noexcept { return monitor.isCopy(); }
    bool sidechainSilent() const noexcept { return monitor.isSilent(); }
    float headroomDb() const noexcept { return output.headroomDb(); }
    float gainDb() const noexcept { return detector.gainDb(); }

    double sampleRate() const noexcept { return rate; }
    int preparedBlockSize() const noexcept { return wetCapacity; }
    const DuckDetector& duckDetector() const noexcept { return detector; }
    const CarveChannel& carveChannel (int index) const noexcept { return carve[static_cast<size_t> (index)]; }
    const OutputMix& outputMix() const noexcept { return output.outputMix(); }
    const SidechainCopyDetector& sidechainCopyDetector() const noexcept { return monitor.copyDetection(); }
    const CarveCoefficientCache& carveCoefficients() const noexcept { return coefficients; }

private:
    // S, duck amount, sidechain peak and the per-sample carve gain in dB;
    // while usable, also the analysers' sidechain samples and feed envelope.
    void detectBlock (const BlockIo& io, int numSamples, int numSidechain, bool usable, float depthDb, BlockResult& result) noexcept;

    // The block's samples to the analysers, one call each.
    void feedAnalysers (const BlockIo& io, int numSamples, int numMain, bool usable, SidechainTap& tap) noexcept;

    // Full and quarter gain factors of every sample. A loop of its own: it
    // runs four samples at a time, and with the power function's calls (exact
    // gain factors) in the detector loop, every envelope would have to be saved and
    // reloaded around each call.
    void computeGainFactors (int numSamples) noexcept;

#if THUDLANTERN_HAS_SSE
    // The carve into the wet buffer, both channels in vector lanes.
    void carveStereo (const BlockIo& io, int numSamples, float slope) noexcept;

    // One sample of a run that has unity-gain samples: those pass the dry
    // sample or ring out the bells per channel.
    void carveAroundUnity (StereoCarve& kernel, const CarveCoefficientCache::Run::Sample& designed, float xLeft, float xRight,
                           float& wetLeft, float& wetRight, float slope) noexcept;
#endif

    // The carve into the wet buffer, channel by channel.
    template <int NumChannels> void carveChannels (const BlockIo& io, int numSamples, float slope) noexcept;

    double rate = 44100.0;
    int wetCapacity = 0;
    bool exactGainFactors = false;
    std::vector<float> wetStorage; // kMaxChannels × wetCapacity, sized by prepare
    std::array<float*, kMaxChannels> wet {};
    // Carve gain and its full and quarter gain factors for every sample of
    // the block, computed ahead of the filters so the factors' design
    // stays off their critical path; and what the analysers get of the
    // block, gathered so they are called once per block, not per sample.
    std::vector<float> blockStorage; // 7 × wetCapacity, sized by prepare
    float* gainsDb = nullptr;
    float* fullFactors = nullptr;
    float* quarterFactors = nullptr;
    float* sidechainMeans = nullptr; // the detector's input, ahead of it
    float* analyserSidechain = nullptr;
    float* calibratorFeed = nullptr;
    float* bassMeans = nullptr;

    SidechainMonitor monitor;
    DuckDetector detector;
    CarveCoefficientCache coefficients;
    std::array<CarveChannel, kMaxChannels> carve;
    OutputStage output;
};
} // namespace Thudlantern
