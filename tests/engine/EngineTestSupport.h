/*
 * Signal generators, level measurement and a rig that owns an engine with its settings, inputs and
 * outputs. A test fills the rig's signals and settings, calls prepare once, then run or runAll;
 * each block appends one entry to results and writes its part of out. Settings are read at every
 * block, so they can change between two runs.
 */
#pragma once

#include "Engine/DuckingEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Thudlantern::Testing
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

inline std::vector<float> sine (double hz, double amplitude, double sampleRate, int numSamples, double phase = 0.0)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        out[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (kTwoPi * hz * i / sampleRate + phase));
    return out;
}

// Covers the half-open range [from, to), which must not be empty: from == to divides zero by zero
// and gives NaN.
inline float rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return static_cast<float> (std::sqrt (sum / static_cast<double> (to - from)));
}

inline float decibels (float ratio) { return 20.0f * std::log10 (ratio); }

// Feeds whole signals through an engine block by block, the way a host would.
struct EngineRig
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    DuckingEngine engine;
    BlockSettings settings;
    std::vector<std::vector<float>> main;      // dry bass, one vector per channel
    std::vector<std::vector<float>> sidechain; // kick, one vector per channel (may be empty)
    std::vector<std::vector<float>> out;
    std::vector<BlockResult> results;

    void prepare (bool bypassOn = false, bool deltaOn = false)
    {
        engine.prepare (sampleRate, blockSize, bypassOn, deltaOn);
    }

    // Taken from the first main channel; the other channels and the sidechain must be at least as
    // long, because run does not check them.
    int length() const { return main.empty() ? 0 : static_cast<int> (main[0].size()); }

    // Processes samples [from, to) in blocks of at most `blockLength`.
    void run (int from, int to, int blockLength = -1, SidechainTap* tap = nullptr)
    {
        if (blockLength <= 0)
            blockLength = blockSize;

        // Resizing to an unchanged size keeps the contents, so consecutive runs build up one
        // continuous output.
        out.resize (main.size());
        for (auto& channel : out)
            channel.resize (main[0].size());

        for (int start = from; start < to; start += blockLength)
        {
            // The last block may be shorter: 1000 samples in blocks of 256 end with one of 232.
            const int len = std::min (blockLength, to - start);
            std::vector<const float*> in, side;
            std::vector<float*> dst;
            for (size_t c = 0; c < main.size(); ++c)
            {
                in.push_back (main[c].data() + start);
                dst.push_back (out[c].data() + start);
            }
            for (auto& channel : sidechain)
                side.push_back (channel.data() + start);

            BlockIo io;
            io.mainIn = in.data();
            io.mainOut = dst.data();
            io.numMainChannels = static_cast<int> (main.size());
            io.numSamples = len;
            // An empty sidechain becomes a null pointer, which is how tests simulate a missing
            // one.
            io.sidechain = side.empty() ? nullptr : side.data();
            io.numSidechainChannels = static_cast<int> (side.size());
            results.push_back (engine.process (io, settings, tap));
        }
    }

    void runAll (int blockLength = -1) { run (0, length(), blockLength); }
};
} // namespace Thudlantern::Testing
