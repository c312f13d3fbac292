#pragma once

namespace Thudlantern
{
// Parameter values of one block, read once by the processor.
struct BlockSettings
{
    float carveFrequencyHz = 65.40639f;
    float width = 0.5f; // raw parameter value; Q is derived by carveQ
    float slopePercent = 0.0f;
    float depthDb = 0.0f;
    float attackMs = 0.1f;
    float releaseMs = 20.0f; // already resolved for tempo sync
    float hpfHz = 0.0f;
    float lengthPercent = 100.0f;
    bool bypass = false;
    bool delta = false;
    bool hostPlaying = true;
};

// The host's buffers for one block.
struct BlockIo
{
    const float* const* mainIn = nullptr; // may alias mainOut channel by channel (in-place hosts)
    float* const* mainOut = nullptr;
    int numMainChannels = 0; // at most 2
    int numSamples = 0;      // may exceed the prepared maximum
    const float* const* sidechain = nullptr;
    int numSidechainChannels = 0; // 0 when absent or disabled
};

// What the processor publishes after the block.
struct BlockResult
{
    bool sidechainUsable = false;
    float duckAmount = 1.0f;    // largest S of the block
    float sidechainPeak = 0.0f; // 0 when the sidechain is not usable
    float carveBandPeak = 0.0f;
};
} // namespace Thudlantern
