#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace Thudlantern::HostFuzz
{
// The ways a chunk from a host can be broken, by number (Call::number of a damaged load).
constexpr int kDamageKinds = 7;
const char* damageName (int kind);

// What hosts hand to setStateInformation: chunks the instance saved earlier in the run, as a
// project holds them, and damaged ones made from those, from the state fuzzer's corpus, or
// carrying values no knob can show. Any thread; its own lock is never held across a call into a
// processor.
class ChunkSource
{
public:
    // `baseline`: a chunk to load before anything was saved.
    ChunkSource (juce::MemoryBlock baseline, const juce::File& corpusFolder);

    void remember (const juce::MemoryBlock& chunk);
    juce::MemoryBlock saved (std::uint64_t salt) const;
    juce::MemoryBlock latest() const;
    juce::MemoryBlock damaged (int kind, std::uint64_t salt) const;

    std::size_t corpusSize() const { return corpus.size(); }

private:
    mutable std::mutex lock;
    std::deque<juce::MemoryBlock> recent; // the newest last, a few dozen at most
    const juce::MemoryBlock baseline;
    std::vector<juce::MemoryBlock> corpus; // read once, then only read
};
} // namespace Thudlantern::HostFuzz
