// Proves that processBlock never allocates nor locks after prepareToPlay, whatever the input and
// the parameters do.
#include "Processor/ParameterIds.h"
#include "Processor/Parameters.h"
#include "support/AllocationCounter.h"
#include "gallery/ParameterHost.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;

TEST (Realtime, ProcessBlockNeverAllocatesNorLocksAfterPrepare)
{
    ThudlanternProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    const int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    int sampleClock = 0;
    int allocations = 0, heapCalls = 0, locks = 0;

    enum class Sidechain { kick, silent, copyOfBass, nan };
    auto runBlocks = [&] (int blocks, Sidechain sidechain, bool nanInBass = false) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++sampleClock)
            {
                const float t = (float) sampleClock / 48000.0f;
                const float bass = 0.3f * std::sin (6.2831853f * 55.0f * t);
                const float kickPhase = std::fmod (t, 0.5f);
                const float kick = 0.8f * std::sin (6.2831853f * 60.0f * kickPhase) * std::exp (-12.0f * kickPhase);
                buffer.setSample (0, i, bass);
                buffer.setSample (1, i, bass);
                const float sc = sidechain == Sidechain::kick ? kick : sidechain == Sidechain::copyOfBass ? bass : 0.0f;
                buffer.setSample (2, i, sc);
                buffer.setSample (3, i, sc);
            }
            if (sidechain == Sidechain::nan)
                buffer.setSample (2, 17, std::numeric_limits<float>::quiet_NaN());
            if (nanInBass)
                buffer.setSample (0, 5, std::numeric_limits<float>::infinity());

            AllocationCounter counting;
            RealtimeProbe probe;
            processor.processBlock (buffer, midi);
            allocations += counting.count();
            heapCalls += probe.heapCalls();
            locks += probe.locks();
        }
    };

    setPlain (processor, id::depth, 18.0f);
    runBlocks (40, Sidechain::kick);

    // Parameter moves between blocks, as host automation delivers them.
    for (const auto& [parameterId, value] : { std::pair { id::width, 5.0f }, { id::slope, 70.0f }, { id::hpf, 100.0f },
                                              { id::length, 50.0f }, { id::attack, 3.0f }, { id::root, 9.0f },
                                              { id::delta, 1.0f }, { id::bypass, 1.0f }, { id::bypass, 0.0f } })
    {
        setPlain (processor, parameterId, value);
        runBlocks (4, Sidechain::kick);
    }

    // Release sync on, tempo changes and disappears, then sync off: the knob takes over the synced
    // time, which the audio thread must hand to the message thread rather than write itself.
    setPlain (processor, id::releaseSync, 1.0f);
    runBlocks (4, Sidechain::kick);
    playHead.bpm = 60.0;
    runBlocks (4, Sidechain::kick);
    playHead.bpm.reset();
    runBlocks (4, Sidechain::kick);
    setPlain (processor, id::releaseSync, 0.0f);
    runBlocks (4, Sidechain::kick);

    runBlocks (40, Sidechain::copyOfBass);
    runBlocks (700, Sidechain::silent); // past the 3 s silence limit
    runBlocks (8, Sidechain::nan);
    runBlocks (8, Sidechain::kick, true);
    runBlocks (8, Sidechain::kick);

    // A block longer than prepared passes its tail through untouched, without growing buffers.
    buffer.setSize (4, blockSize * 2, false, true, true);
    {
        AllocationCounter counting;
        RealtimeProbe probe;
        processor.processBlock (buffer, midi);
        allocations += counting.count();
        heapCalls += probe.heapCalls();
        locks += probe.locks();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (heapCalls, 0);
    EXPECT_EQ (locks, 0);

    // The counter itself works.
    {
        AllocationCounter counting;
        static int* volatile probe = nullptr; // volatile: the compiler may not elide the pair
        probe = new int (3);
        delete probe;
        EXPECT_EQ (counting.count(), 1);
    }
    processor.setPlayHead (nullptr);
}

namespace
{
struct PathCounts
{
    int allocations = 0, heapCalls = 0, locks = 0;

    // A parameter change as the VST3 wrapper delivers automation: the value, then the listeners.
    void change (juce::AudioProcessorParameter& parameter, float value)
    {
        AllocationCounter counting;
        RealtimeProbe probe;
        parameter.setValue (value);
        parameter.sendValueChangedMessageToListeners (value);
        allocations += counting.count();
        heapCalls += probe.heapCalls();
        locks += probe.locks();
    }
};
} // namespace

// VST3 and LV2 hosts deliver automation on the audio thread, between or inside blocks. Every
// parameter moves, block after block, on a thread that is not the message thread: our listeners
// may only raise flags there, and the message thread picks the work up afterwards.
TEST (Realtime, AutomationOnTheAudioThreadTakesNoLockOfOursAndNeverAllocates)
{
    ThudlanternProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    const int blockSize = 128;
    processor.prepareToPlay (48000.0, blockSize);
    // The framework alone: the same parameter tree with no listeners of ours. What it locks for a
    // parameter change is the framework's share of the path.
    Thudlantern::Tools::ParameterHost bare (Thudlantern::createParameterLayout());

    const auto& ours = processor.getParameters();
    const auto& framework = bare.getParameters();
    ASSERT_EQ (ours.size(), framework.size());

    PathCounts oursCounted, frameworkCounted, blocksCounted;
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (4, blockSize);
            juce::MidiBuffer midi;
            for (int block = 0; block < 64; ++block)
            {
                for (int i = 0; i < blockSize; ++i)
                    for (int channel = 0; channel < 4; ++channel)
                        buffer.setSample (channel, i, 0.3f * std::sin (0.05f * (float) (block * blockSize + i + channel)));

                for (int index = 0; index < ours.size(); ++index)
                {
                    const auto value = std::fmod (0.37f * (float) block + 0.11f * (float) index, 1.0f);
                    oursCounted.change (*ours[index], value);
                    frameworkCounted.change (*framework[index], value);
                }

                AllocationCounter counting;
                RealtimeProbe probe;
                processor.processBlock (buffer, midi);
                blocksCounted.allocations += counting.count();
                blocksCounted.heapCalls += probe.heapCalls();
                blocksCounted.locks += probe.locks();
            }
            // Last, the root moves alone: its tune reset is left to the message thread.
            oursCounted.change (*processor.getParameterTree().getParameter (id::tune), 0.75f);
            frameworkCounted.change (*bare.tree.getParameter (id::tune), 0.75f);
            oursCounted.change (*processor.getParameterTree().getParameter (id::root), 0.0f);
            frameworkCounted.change (*bare.tree.getParameter (id::root), 0.0f);
        });
    audio.join();

    EXPECT_EQ (oursCounted.allocations, 0);
    EXPECT_EQ (oursCounted.heapCalls, 0);
    EXPECT_EQ (oursCounted.locks, frameworkCounted.locks);
    EXPECT_EQ (blocksCounted.allocations, 0);
    EXPECT_EQ (blocksCounted.heapCalls, 0);
    EXPECT_EQ (blocksCounted.locks, 0);
    if (RealtimeProbe::watchesLocks())
    {
        EXPECT_GT (frameworkCounted.locks, 0); // the probe sees the framework's own
    }

    // The message thread picks up what the listeners only flagged.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return plainValue (processor, id::tune) == 0.0f; }));
}
