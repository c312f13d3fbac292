#pragma once

// What the validation suite shares: the plug-in under test (a built bundle in JUCE's VST3 or LV2
// host, or the processor itself as the wrappers see it), test signals, and a watch on the audio
// thread that counts what it must never do.
#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"
#include "support/AllocationCounter.h"
#include "support/HostedPlugin.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace Thudlantern::Validation
{
using namespace Thudlantern::Testing;

enum class Target
{
    vst3,
    lv2,
    inProcess
};

inline std::string targetName (const testing::TestParamInfo<Target>& info)
{
    return info.param == Target::vst3 ? "VST3" : info.param == Target::lv2 ? "LV2" : "InProcess";
}

inline bool hosted (Target t) { return t != Target::inProcess; }

// The targets of this platform: the LV2 bundle exists, and JUCE hosts it, on Linux only.
inline auto everyTarget()
{
#if THUDLANTERN_HOSTS_LV2
    return testing::Values (Target::vst3, Target::lv2, Target::inProcess);
#else
    return testing::Values (Target::vst3, Target::inProcess);
#endif
}

// Loads instances of one target and finds their parameters by our ids.
class PluginUnderTest
{
public:
    explicit PluginUnderTest (Target t) : target (t)
    {
        if (hosted (t))
            bundle.emplace (t == Target::vst3 ? PluginFormat::vst3 : PluginFormat::lv2);
    }

    bool available() const { return ! bundle || bundle->description() != nullptr; }

    std::unique_ptr<juce::AudioProcessor> load() const
    {
        if (! bundle)
            return std::make_unique<ThudlanternProcessor>();
        juce::String error;
        auto instance = bundle->load (48000.0, 512, &error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioProcessorParameter* parameter (juce::AudioProcessor& p, const char* id) const
    {
        if (bundle)
            return bundle->findParameter (dynamic_cast<juce::AudioPluginInstance&> (p), id);
        for (auto* candidate : p.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (candidate); withId != nullptr && withId->paramID == id)
                return candidate;
        return nullptr;
    }

    const HostedBundle* hostedBundle() const { return bundle ? &*bundle : nullptr; }

    const Target target;

private:
    std::optional<HostedBundle> bundle;
};

// A test on one target with one instance loaded, main and sidechain in stereo.
class TargetTest : public testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plugin.available()) << "the bundle shows not exactly one effect";
        instance = plugin.load();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    }

    PluginUnderTest plugin { GetParam() };
    std::unique_ptr<juce::AudioProcessor> instance;
};

// A test signal: the value of a channel at a sample index.
using Signal = std::function<float (int channel, juce::int64 sample)>;

namespace Signals
{
inline Signal silence()
{
    return [] (int, juce::int64) { return 0.0f; };
}
inline Signal dc (float level)
{
    return [level] (int, juce::int64) { return level; };
}
inline Signal sine (double hz, double sampleRate, float level)
{
    return [=] (int, juce::int64 n)
    { return level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) n / sampleRate); };
}
inline Signal noise (unsigned seed)
{
    // Deterministic per (channel, sample), so a block can be regenerated in any order.
    return [seed] (int channel, juce::int64 n)
    {
        auto x = (std::uint64_t) n * 0x9E3779B97F4A7C15ull + (std::uint64_t) (channel + 1) * 0xBF58476D1CE4E5B9ull + seed;
        x ^= x >> 31;
        x *= 0x94D049BB133111EBull;
        x ^= x >> 29;
        return (float) ((double) (x >> 11) / (double) (1ull << 53)) * 2.0f - 1.0f;
    };
}
inline Signal impulses (int spacing)
{
    return [spacing] (int, juce::int64 n) { return n % spacing == 0 ? 1.0f : 0.0f; };
}
inline Signal denormal()
{
    return [] (int, juce::int64 n) { return (n % 2 == 0 ? 1.0f : -1.0f) * 1.0e-40f; };
}
// A kick: a decaying 55 Hz thump four times a second.
inline Signal kick (double sampleRate)
{
    return [sampleRate] (int, juce::int64 n)
    {
        const double t = std::fmod ((double) n / sampleRate, 0.25);
        return (float) (0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t) * std::exp (-14.0 * t));
    };
}
} // namespace Signals

// Fills a block: main channels from the bass, the rest (the sidechain) from the kick.
inline void fill (juce::AudioBuffer<float>& buffer, int mainChannels, const Signal& bass, const Signal& kick, juce::int64 start)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, ch < mainChannels ? bass (ch, start + i) : kick (ch - mainChannels, start + i));
}

// Counts, on the thread that processes, what a block may not do: allocate, call the C heap, lock.
// The processor itself may do none of it, ever. A bundle is called through JUCE's host and format
// wrapper, which share the thread: the VST3 wrapper allocates with new on every block (a fixed cost,
// measured on a quiet block after each prepare, that every block must match exactly), and both
// hosts' C-heap calls and locks vary with their parameter and message traffic, so those are held
// to zero on the processor alone.
class AudioWatch
{
public:
    explicit AudioWatch (Target t) : target (t), hostCostsAccepted (t == Target::lv2) {}

    void calibrate (juce::AudioProcessor& p, int channels, int blockSize)
    {
        allowance = {};
        if (! hosted (target))
            return;
        juce::AudioBuffer<float> quiet (channels, blockSize);
        for (int i = 0; i < 2; ++i)
        {
            quiet.clear();
            allowance = costOf (p, quiet);
        }
    }

    void process (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        const auto cost = costOf (p, buffer);
        ++blocks;
        const bool over = hosted (target) ? ! hostCostsAccepted && cost.allocations != allowance.allocations
                                          : cost.allocations != 0 || cost.heapCalls != 0 || cost.locks != 0;
        if (over && violations++ == 0)
            firstViolation = "block " + std::to_string (blocks) + " of " + std::to_string (buffer.getNumSamples()) +
                             " samples: " + std::to_string (cost.allocations) + " allocations, " + std::to_string (cost.heapCalls) +
                             " heap calls, " + std::to_string (cost.locks) + " locks (allowed " + std::to_string (allowance.allocations) +
                             ", " + std::to_string (allowance.heapCalls) + ", " + (hosted (target) ? "any" : "0") + ")";
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)) && nonFinite++ == 0)
                    firstNonFinite =
                        "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " of block " + std::to_string (blocks);
    }

    void expectClean (const std::string& where) const
    {
        EXPECT_EQ (violations, 0) << where << ": the audio thread broke the real-time rules; first: " << firstViolation;
        EXPECT_EQ (nonFinite, 0) << where << ": non-finite output; first at " << firstNonFinite;
    }

    int blocks = 0;

private:
    struct Cost
    {
        int allocations = 0, heapCalls = 0, locks = 0;
    };

    static Cost costOf (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        AllocationCounter allocations;
        RealtimeProbe probe;
        p.processBlock (buffer, midi);
        return { allocations.count(), probe.heapCalls(), probe.locks() };
    }

    const Target target;
    Cost allowance;
    // JUCE's LV2 host allocates now and then on the audio thread it shares with the plug-in (its
    // messages to the plug-in's window and parameters): its costs cannot be told apart from the
    // plug-in's, so for LV2 only the output is checked.
    const bool hostCostsAccepted;
    int violations = 0, nonFinite = 0;
    std::string firstViolation, firstNonFinite;
};

// Processes on its own thread, as a host's audio thread does, until stopped.
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& p, AudioWatch& w, int mainChannels, int sidechainChannels, int blockSize, Signal bassIn,
                 Signal kickIn, std::function<void (juce::int64 block)> betweenBlocksIn = {})
        : processor (p), watch (w), buffer (mainChannels + sidechainChannels, blockSize), main (mainChannels), bass (std::move (bassIn)),
          kick (std::move (kickIn)), betweenBlocks (std::move (betweenBlocksIn))
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Waits until the thread has processed at least this many more blocks.
    void waitForBlocks (int count) const
    {
        const auto target = blocksDone.load() + count;
        while (blocksDone.load() < target && running)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

private:
    void run()
    {
        for (juce::int64 block = 0; running; ++block)
        {
            if (betweenBlocks)
                betweenBlocks (block);
            fill (buffer, main, bass, kick, block * buffer.getNumSamples());
            watch.process (processor, buffer);
            ++blocksDone;
        }
    }

    juce::AudioProcessor& processor;
    AudioWatch& watch;
    juce::AudioBuffer<float> buffer;
    const int main;
    Signal bass, kick;
    std::function<void (juce::int64)> betweenBlocks;
    std::atomic<bool> running { true };
    std::atomic<juce::int64> blocksDone { 0 };
    std::thread thread;
};

// Sets a parameter to a plain value in its own units, through whatever interface the target has.
inline void setPlainValue (juce::AudioProcessorParameter& parameter, float plain, float min, float max)
{
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (plain - min) / (max - min)));
}

// The texts of every parameter, as the instance shows them.
inline std::map<std::string, juce::String> textsOf (const PluginUnderTest& plugin, juce::AudioProcessor& p)
{
    std::map<std::string, juce::String> texts;
    for (const auto* id : Thudlantern::ParamIds::all)
        if (auto* parameter = plugin.parameter (p, id))
            texts[id] = parameter->getText (parameter->getValue(), 64);
    return texts;
}

// Lets a hosted instance see parameter changes and restored state: JUCE's LV2 host exchanges them
// with the plug-in during processing, and async follow-ups run on the message thread.
inline void settle (juce::AudioProcessor& p, int channels = 4)
{
    juce::AudioBuffer<float> quiet (channels, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < 3; ++i)
    {
        quiet.clear();
        p.processBlock (quiet, midi);
        pumpMessages (10);
    }
}
} // namespace Thudlantern::Validation
