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
// The bound on the output, per main channel, against the channel's input level: the peak of its
// input so far, decaying with a time constant of a second (the narrowest bell, Q 8 at 31 Hz,
// rings with one of about 80 ms; its four-stage cascade has all but died out after a second).
// The carve only cuts, and delta plays what it cut, but a bell's impulse response rings: summed
// over its magnitudes it reaches 3.2 for the carved signal (the widest cascade at 40 dB) and 2.3
// for delta, the largest factor by which any input can be raised. A gain that follows the kick
// within a millisecond adds a little, the crossfades of bypass and delta nothing. So while the
// bell keeps its shape the output stays within kSteadyFactor times the level. A jump of its
// frequency, width, slope or depth restarts the filters from a state made for other
// coefficients; that transient is the design's (coefficients are recomputed for every sample,
// with no interpolation) and has reached 20 to 35 times the level with root, octave, width and
// slope jumping every few milliseconds under a full-scale square wave, so for a second after a
// jump only kReshapedFactor holds, which still catches a filter that blows up. kBoundFloor covers
// rounding on a silent input.
//
// A channel whose input holds a NaN or an infinity in a block may put out anything on that block
// (the filters that took it in are reset after the block), but must be finite again from the next.
// The finite samples beside it count in the level: a NaN that arrives while the gain rests at unity
// passes the filters by, and what they took in of the rest rings on into the next block.
// Samples beyond the prepared block size leave unchanged, bit for bit.
class AudioRunner
{
public:
    static constexpr float kSteadyFactor = 4.0f;
    static constexpr float kReshapedFactor = 64.0f;
    static constexpr float kBoundFloor = 1.0e-5f;
    static constexpr double kReshapeSettlingSeconds = 1.0;

    AudioRunner();

    // Host thread, after prepareToPlay, with no block running: sizes the buffers for the layout
    // and forgets the input levels (prepare clears the filters).
    void prepared (double sampleRate, int maximumBlock, int mainChannels, int totalChannels);

    // Audio thread. `countAutomation`: no editor is open, whose attachments the framework makes
    // post messages from any thread; then the automation itself must not allocate either.
    // Returns the calls made.
    int run (ThudlanternProcessor& processor, const AudioBlock& block, bool countAutomation, std::uint64_t step, Findings& findings);

    juce::AudioPlayHead& playHead() noexcept { return head; }

    // The largest output seen over its channel's input level, with the bell steady and in the
    // second after a jump; read between steps.
    float largestSteadyRatio() const noexcept { return largest[0]; }
    float largestReshapedRatio() const noexcept { return largest[1]; }

private:
    void fill (const AudioBlock& block);
    void check (ThudlanternProcessor& processor, const AudioBlock& block, bool steady, std::uint64_t step, Findings& findings);
    // Whether the settings that shape the bell differ from those last seen; remembers them.
    bool reshaped (ThudlanternProcessor& processor);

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
    std::vector<float> shape;             // normalised values of the parameters that shape the bell
    juce::int64 sinceReshaped = 0;        // samples processed since the bell last changed shape
    float largest[2] = {};                // steady, reshaped
};
} // namespace Thudlantern::HostFuzz
