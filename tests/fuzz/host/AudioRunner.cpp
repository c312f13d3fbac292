/*
 * Plays a host's audio thread one block at a time and judges what comes back. A preparation sizes
 * the buffers and clears the input levels; a run then delivers the block's automation, fills the
 * buffer from the block's seed, keeps a dry copy, lets the processor work in place and compares
 * the two. Input level, sample position and the count of samples since the carve changed shape
 * carry over between blocks, so blocks must run one after another, in order.
 */
#include "fuzz/host/AudioRunner.h"

#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"
#include "fuzz/host/FuzzRandom.h"
#include "support/AllocationCounter.h"
#include "support/RealtimeProbe.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Thudlantern::HostFuzz
{
using Testing::AllocationCounter;
using Testing::RealtimeProbe;

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLevelDecaySeconds = 1.0;

std::string describe (const AudioBlock& block, double rate, int maximum)
{
    return std::to_string (block.numSamples) + " samples at " + std::to_string ((int) rate) + " Hz, prepared for " +
           std::to_string (maximum);
}

// Compares the representation, not the value: a NaN that passed through untouched counts as equal,
// which == would deny, and a zero that changed sign counts as changed.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// The settings that shape the carve, for a report of its output.
std::string carveSettings (ThudlanternProcessor& p)
{
    namespace id = ParamIds;
    std::string text;
    // Read when the report is written, after the block, so a knob moved meanwhile on another
    // thread can show a newer value than the block used.
    for (const auto* parameterId : { id::root, id::oct, id::tune, id::depth, id::width, id::slope, id::attack, id::delta, id::bypass })
        text += std::string (text.empty() ? "" : ", ") + parameterId + " " +
                std::to_string (p.getParameterTree().getRawParameterValue (parameterId)->load());
    return text;
}
} // namespace

// Gives the buffers and levels a usable size before a host's first preparation.
AudioRunner::AudioRunner() { prepared (48000.0, 512, 2, 4); }

juce::Optional<juce::AudioPlayHead::PositionInfo> AudioRunner::PlayHead::getPosition() const
{
    if (! givesPosition)
        return {};
    PositionInfo info;
    if (givesTempo)
        info.setBpm (bpm);
    info.setIsPlaying (playing);
    return info;
}

// The sample position and the remembered shape are kept, so the signals go on counting across a
// new preparation.
void AudioRunner::prepared (double rate, int maximum, int main, int total)
{
    sampleRate = rate;
    maximumBlock = maximum;
    mainChannels = main;
    totalChannels = total;
    // At 48000 Hz this is about 0.99998 per sample, which leaves a peak at 1/e, or 0.37, after
    // 48000 samples without a new one.
    decay = (float) std::exp (-1.0 / (kLevelDecaySeconds * rate));
    buffer.setSize (total, 2 * maximum);
    dry.setSize (total, 2 * maximum);
    level.assign ((size_t) main, 0.0f);
    sinceReshaped = 0; // the filters start from rest: no transient of an earlier shape
}

// The first call returns true, because the remembered list is still empty and its size differs.
// The loop does not stop at the first difference: every shaping value has to be stored, or the
// next call would report the same move again.
bool AudioRunner::reshaped (ThudlanternProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    bool changed = shape.size() != (size_t) parameters.size();
    shape.resize ((size_t) parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
        if (reshapesTheCarve (i))
        {
            const float value = parameters[i]->getValue();
            changed = changed || value != shape[(size_t) i];
            shape[(size_t) i] = value;
        }
    return changed;
}

void AudioRunner::fill (const AudioBlock& block)
{
    // Seeded per block, so a block with the same seed, position, rate and layout gets the same
    // samples. The order of the draws is part of that.
    Random random (block.contentSeed);
    // Steady properties of the block's signals, drawn once.
    const double sineHz = random.real (20.0, 400.0);
    // This and the kick spacing are divisors below and must stay above zero.
    const int squarePeriod = random.between (2, 4000);
    const int kickSpacing = (int) (sampleRate * random.real (0.2, 0.6));
    const int sprinkle = random.between (1, 64); // one in this many samples is not finite

    auto sampleOf = [&] (Content content, float gain, int channel, juce::int64 n) -> float
    {
        switch (content)
        {
            case Content::silence: return 0.0f;
            case Content::noise: return gain * (2.0f * random.unit() - 1.0f);
            // Ignores the gain. The period is half a cycle: at 100, samples 0 to 99 are +1 and 100
            // to 199 are -1.
            case Content::fullScale: return (n / squarePeriod) % 2 == 0 ? 1.0f : -1.0f;
            case Content::sine: return gain * (float) std::sin (kTwoPi * sineHz * (double) n / sampleRate + 0.3 * channel);
            case Content::kick:
            {
                // Time since the latest kick began; 0.1 s in, the envelope has fallen to exp
                // (-1.4), about a quarter.
                const double t = (double) (n % kickSpacing) / sampleRate;
                return gain * (float) (std::sin (kTwoPi * 55.0 * t) * std::exp (-14.0 * t));
            }
            case Content::notANumber:
            case Content::infinity:
                // With a sprinkle of 1 every sample is non-finite; with 64 about one in 64 is, and
                // the rest is noise.
                if (random.between (1, sprinkle) == 1)
                    return content == Content::notANumber ? std::numeric_limits<float>::quiet_NaN()
                                                          : (random.chance (0.5) ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
                return gain * (2.0f * random.unit() - 1.0f);
            // At most 1.0e-38 in magnitude, still below the smallest normal float of about
            // 1.18e-38.
            case Content::denormal: return (n % 2 == 0 ? 1.0f : -1.0f) * 1.0e-40f * (float) random.between (1, 100);
        }
        return 0.0f;
    };

    for (int ch = 0; ch < totalChannels; ++ch)
    {
        const bool isMain = ch < mainChannels;
        for (int i = 0; i < block.numSamples; ++i)
            buffer.setSample (ch, i,
                              isMain ? sampleOf (block.main, block.mainLevel, ch, position + i)
                                     : sampleOf (block.sidechain, block.sidechainLevel, ch - mainChannels, position + i));
    }
    // The processor overwrites the buffer, so the check needs this copy of what went in.
    for (int ch = 0; ch < totalChannels; ++ch)
        dry.copyFrom (ch, 0, buffer, ch, 0, block.numSamples);
}

int AudioRunner::run (ThudlanternProcessor& processor, const AudioBlock& block, bool countAutomation, std::uint64_t step,
                      Findings& findings)
{
    int calls = 0;
    const auto& parameters = processor.getParameters();
    for (const auto& [index, value] : block.automation)
    {
        auto* parameter = parameters[index];
        // The counters span just the two calls that follow and are read before a finding is built,
        // since its strings allocate too.
        AllocationCounter counting;
        RealtimeProbe probe;
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
        const int allocations = counting.count(), heapCalls = probe.heapCalls();
        ++calls;
        if (countAutomation && (allocations != 0 || heapCalls != 0))
            findings.add (step, "automation on the audio thread allocated",
                          std::to_string (allocations) + " allocations and " + std::to_string (heapCalls) + " heap calls for parameter " +
                              std::to_string (index));
    }

    // Prepared for 512, the buffer holds 1024 samples: a block of 1024 runs, one of 1025 is left
    // out. Its automation has been delivered by then and stays in the returned count.
    if (block.numSamples > buffer.getNumSamples())
        return calls; // planned for a larger preparation than the one that ran: nothing a host would send
    fill (block);
    head.givesPosition = block.givesPosition;
    head.playing = block.playing;
    head.givesTempo = block.givesTempo;
    head.bpm = block.bpm;
    // Other threads may move the settings while the block runs; the engine reads them at its start.
    if (reshaped (processor))
        sinceReshaped = 0;
    // Refers to the buffer's own channels, cut to the block's length, so the output lands where
    // the check reads it. It is built before counting starts.
    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), totalChannels, block.numSamples);
    juce::MidiBuffer midi;
    int allocations = 0, heapCalls = 0, locks = 0;
    {
        AllocationCounter counting;
        RealtimeProbe probe;
        if (block.hostBypassed)
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);
        allocations = counting.count();
        heapCalls = probe.heapCalls();
        locks = probe.locks();
    }
    ++calls;
    if (allocations != 0 || heapCalls != 0 || locks != 0)
        findings.add (step, "processBlock allocated or locked",
                      std::to_string (allocations) + " allocations, " + std::to_string (heapCalls) + " heap calls, " +
                          std::to_string (locks) + " locks in a block of " + describe (block, sampleRate, maximumBlock));
    // A second look, for settings moved while the block ran: the block may have used either value,
    // so it gets the wider bound and the settling time starts again.
    if (reshaped (processor))
        sinceReshaped = 0;
    // At 48000 Hz with blocks of 512, the 94 blocks from the jump on make 48128 samples, so the
    // next one is the first held to the steady bound.
    check (processor, block, sinceReshaped >= (juce::int64) (kReshapeSettlingSeconds * sampleRate), step, findings);
    position += block.numSamples;
    sinceReshaped += block.numSamples;
    return calls;
}

void AudioRunner::check (ThudlanternProcessor& processor, const AudioBlock& block, bool steady, std::uint64_t step, Findings& findings)
{
    const float factor = steady ? kSteadyFactor : kReshapedFactor;
    // Prepared for 512, a block of 700 has samples 0 to 511 held to the bound and 512 to 699
    // compared bit for bit.
    const int processed = std::min (block.numSamples, maximumBlock);
    for (int ch = 0; ch < mainChannels; ++ch)
    {
        const float* in = dry.getReadPointer (ch);
        const float* out = buffer.getReadPointer (ch);

        for (int i = processed; i < block.numSamples; ++i)
            if (! sameBits (in[i], out[i]))
            {
                findings.add (step, "a sample beyond the prepared block size changed",
                              "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " of " +
                                  describe (block, sampleRate, maximumBlock));
                break;
            }

        bool finiteInput = true;
        for (int i = 0; i < processed && finiteInput; ++i)
            finiteInput = std::isfinite (in[i]);
        // A reference, so the level reached here is where the channel's next block starts.
        auto& held = level[(size_t) ch];
        if (! finiteInput)
        {
            // The block's finite samples still reach the filters (a NaN at unity gain passes by
            // them), and they ring on into the next block: they count in the level.
            for (int i = 0; i < processed; ++i)
                if (std::isfinite (in[i]))
                    held = std::max (std::abs (in[i]), held * decay);
                else
                    held *= decay;
            continue;
        }

        for (int i = 0; i < processed; ++i)
        {
            // The input enters the level before the output is judged, so a sudden peak already
            // allows for its own output.
            held = std::max (std::abs (in[i]), held * decay);
            const float magnitude = std::abs (out[i]);
            // Must come before the bound: a NaN compares false with everything and would slip
            // through it.
            if (! std::isfinite (out[i]))
            {
                findings.add (step, "non-finite output from finite input",
                              "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " of " +
                                  describe (block, sampleRate, maximumBlock));
                break;
            }
            // At a tiny level rounding alone gives a big ratio (1e-5 out over 1e-6 in is 10), so
            // quiet passages stay out of the statistics.
            if (held > 1.0e-3f)
                largest[steady ? 0 : 1] = std::max (largest[steady ? 0 : 1], magnitude / held);
            // At a level of 0.5 the limit is just over 2 with the bell steady and just over 32
            // after a jump.
            if (magnitude > factor * held + kBoundFloor)
            {
                findings.add (
                    step, steady ? "output beyond its bound with the bell steady" : "output beyond its bound after the bell changed shape",
                    "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " is " + std::to_string (out[i]) +
                        " for an input level of " + std::to_string (held) + " in a block of " + describe (block, sampleRate, maximumBlock) +
                        "; " + carveSettings (processor));
                break;
            }
        }
    }
}
} // namespace Thudlantern::HostFuzz
