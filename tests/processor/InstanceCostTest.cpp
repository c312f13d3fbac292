// What an instance costs its host beyond the audio: the threads it adds and the ticks it keeps.
// A session holds dozens of instances, most of them with no window, some of them deactivated.
#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"
#include "Processor/ParameterIds.h"
#include "Quillforge/Runtime/Threads/WorkQueue.h"
#include "support/AnalyserWait.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Thread names of this process, with how many threads bear each. Linux refuses a name longer
// than 15 characters, so a thread that shows the name it asked for also kept to the limit.
std::map<juce::String, int> threadNames()
{
    std::map<juce::String, int> names;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ++names[task.getChildFile ("comm").loadFileAsString().trim()];
    return names;
}

// Threads that appeared since `before`, by name. The framework's timer thread is left out: it is
// one for the whole process, started by whichever timer comes first.
std::map<juce::String, int> added (const std::map<juce::String, int>& before)
{
    std::map<juce::String, int> result;
    for (const auto& [name, count] : threadNames())
    {
        if (name == "JUCE Timer")
            continue;
        const auto it = before.find (name);
        const int old = it == before.end() ? 0 : it->second;
        if (count > old)
            result[name] = count - old;
    }
    return result;
}

// A thread names itself once it runs, and leaves the list once it has ended: waits (up to the
// analyser wait's limit) for the threads added since `before` to be `expected`, and says what they
// were if they never became so.
bool settlesTo (const std::map<juce::String, int>& before, const std::map<juce::String, int>& expected)
{
    if (waitUntil ([&] { return added (before) == expected; }))
        return true;
    for (const auto& [name, count] : added (before))
        ADD_FAILURE() << "added: " << name << " x" << count;
    return false;
}

void playKicks (ThudlanternProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (
                    ch, i, (b % 20 < 2 ? 0.8f : 0.0f) * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * i / sampleRate));
        processor.processBlock (block, midi);
    }
}

std::unique_ptr<ThudlanternProcessor> preparedInstance()
{
    auto processor = std::make_unique<ThudlanternProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}
} // namespace

TEST (InstanceThreads, OnlyAnOpenDisplayStartsThreadsOfAnInstanceAndAllShareOneWorker)
{
#if ! JUCE_LINUX
    GTEST_SKIP() << "reads thread names from /proc";
#endif
    // The thread sanitizer's runtime starts a thread of its own with the first thread the process
    // creates: let that happen before counting.
    std::thread ([] {}).join();
    const auto before = threadNames();

    std::vector<std::unique_ptr<ThudlanternProcessor>> instances;
    for (int n = 0; n < 8; ++n)
    {
        instances.push_back (preparedInstance());
        playKicks (*instances.back(), 60);
        instances.back()->getRootCalibrator().waitForWorker (2000); // makes sure the worker exists
    }
    pumpMessages();

    const std::map<juce::String, int> sharedWorker { { Quillforge::kWorkerThreadName, 1 } };
    EXPECT_TRUE (settlesTo (before, sharedWorker)) << "eight playing instances without a window";

    instances[3]->displayOpened();
    const std::map<juce::String, int> withDisplay { { Quillforge::kWorkerThreadName, 1 },
                                                    { Thudlantern::kKickSpectrumThreadName, 1 },
                                                    { Thudlantern::kBassSpectrumThreadName, 1 } };
    EXPECT_TRUE (settlesTo (before, withDisplay)) << "one display open";

    instances[3]->displayClosed();
    EXPECT_TRUE (settlesTo (before, sharedWorker)) << "the display closed again";

    instances[5]->displayOpened();
    instances[5]->releaseResources();
    EXPECT_TRUE (settlesTo (before, sharedWorker)) << "a deactivated instance keeps no analyser, window or not";
    instances[5]->prepareToPlay (sampleRate, blockSize);
    EXPECT_TRUE (settlesTo (before, withDisplay)) << "activated again under its open display";
    instances[5]->displayClosed();

    instances.clear();
    EXPECT_TRUE (settlesTo (before, {})) << "the last instance took the shared worker with it";
}

TEST (InstanceTicks, AnIdleInstanceHasNoTickAndAHostChangeStillGetsFollowedUp)
{
    auto processor = std::make_unique<ThudlanternProcessor>();
    EXPECT_FALSE (processor->isTicking()) << "never activated";
    EXPECT_FALSE (processor->getRootCalibrator().isTicking());

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    using Pace = Thudlantern::RootCalibrator::TickPace;
    EXPECT_TRUE (processor->isTicking());
    EXPECT_EQ (processor->getRootCalibrator().tickPace(), Pace::full) << "it listens for kicks while the audio runs";

    // The host deactivates the instance: one last tick picks up what the audio thread flagged,
    // then nothing wakes it.
    processor->releaseResources();
    EXPECT_FALSE (processor->getRootCalibrator().isTicking());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor->isTicking(); }));

    // A display open on a deactivated instance watches the calibrator (a request must still time
    // out), slowly: with no audio nothing else can move it.
    processor->displayOpened();
    EXPECT_EQ (processor->getRootCalibrator().tickPace(), Pace::slow);
    processor->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (processor->getRootCalibrator().tickPace(), Pace::full) << "the audio came back under the open display";
    processor->releaseResources();
    EXPECT_EQ (processor->getRootCalibrator().tickPace(), Pace::slow);
    processor->displayClosed();
    EXPECT_FALSE (processor->getRootCalibrator().isTicking());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor->isTicking(); }));

    // A change from one of the host's threads while deactivated: what the listeners flagged still
    // happens, and the ticker rests again afterwards. Max mode turns off when a maxed knob moves.
    processor->toggleMax();
    pumpMessages();
    ASSERT_TRUE (processor->isMaxEnabled());
    std::thread hostThread ([&] { setPlain (*processor, id::depth, 6.0f); });
    hostThread.join();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! processor->isMaxEnabled(); })) << "the follow-up never ran";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! processor->isTicking(); }));
}
