#pragma once

#include "fuzz/host/Findings.h"
#include "fuzz/host/StepPlan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class ThudlanternProcessor;

namespace Thudlantern::HostFuzz
{
// The host's audio thread: fills each block, delivers the automation before it as the VST3
// wrapper does (the value, then the listeners), processes it and checks what came out.
//
// The bound on the output. The carve only cuts, and delta listens to what it cut, so with a
// resting filter no output sample exceeds the input's level; but the bell's impulse response rings
// (its l1 norm exceeds 1), the cascade rings longer, and a bell whose gain moves every sample
// overshoots a little more. So each output sample of a main channel must stay within
// kBoundFactor times that channel's input level, plus kBoundFloor, where the level is the peak of
// the input so far decaying with a time constant of one second: the narrowest bell (Q 8 at
// 31 Hz) rings with a time constant under a tenth of that, and a four-stage cascade of it loses
// nine tenths of its energy within half a second. A channel whose input holds a NaN or an
// infinity in a block may put out anything on that block (the filters pass it on and are reset
// after the block), but must be finite again from the next. Samples beyond the prepared block
// size leave unchanged, bit for bit.
class AudioRunner
{
public:
    static constexpr float kBoundFactor = 4.0f;
    static constexpr float kBoundFloor = 1.0e-5f;

    AudioRunner();

    // Host thread, after prepareToPlay, with no block running: sizes the buffers for the layout
    // and forgets the input levels (prepare clears the filters).
    void prepared (double sampleRate, int maximumBlock, int mainChannels, int totalChannels);

    // Audio thread. `countAutomation`: no editor is open, whose attachments the framework makes
    // post messages from any thread; then the automation itself must not allocate either.
    // Returns the calls made.
    int run (ThudlanternProcessor& processor, const AudioBlock& block, bool countAutomation, std::uint64_t step, Findings& findings);

    juce::AudioPlayHead& playHead() noexcept { return head; }

    // The largest output seen over its channel's input level; read between steps.
    float largestRatio() const noexcept { return largest; }

private:
    void fill (const AudioBlock& block);
    void check (const AudioBlock& block, std::uint64_t step, Findings& findings);

    struct PlayHead : juce::AudioPlayHead
    {
        // Audio thread only: the processor asks from inside processBlock.
        bool givesPosition = true, playing = true, givesTempo = true;
        double bpm = 120.0;
        juce::Optional<PositionInfo> getPosition() const override;
    } head;

    double sampleRate = 48000.0;
    int maximumBlock = 0, mainChannels = 0, totalChannels = 0;
    float decay = 0.0f;                   // of the input level, per sample
    juce::AudioBuffer<float> buffer, dry; // twice the prepared block size: a host may send more
    std::vector<float> level;             // per main channel
    juce::int64 position = 0;             // samples since the first block, for continuous signals
    float largest = 0.0f;
};
} // namespace Thudlantern::HostFuzz
