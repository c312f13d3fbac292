#pragma once

#include "fuzz/host/AudioRunner.h"
#include "fuzz/host/ChunkSource.h"
#include "fuzz/host/Findings.h"
#include "fuzz/host/QuietChecks.h"
#include "fuzz/host/StepPlan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class ThudlanternProcessor;

namespace Thudlantern::HostFuzz
{
// One host session: an instance (and the ones that follow it when the host tears it down), an
// audio thread, a host thread and the message thread, which is the thread that owns the session.
// Each step runs the three threads' calls at once, waits for them and checks what must hold.
class Session
{
public:
    // `keepFolder`: where chunks that fail their round trip are kept (none when empty).
    Session (std::uint64_t seed, const juce::File& corpusFolder, const juce::File& statisticsFolder, const juce::File& keepFolder,
             Findings& findings);
    ~Session();

    void runStep (std::uint64_t step);

    long calls() const noexcept { return callCount.load(); }
    // How many calls of a kind the host and message threads made, and how many instances went.
    long callsOf (Call::Kind kind) const noexcept { return kindCount[kind].load(); }
    long teardowns() const noexcept { return teardownCount.load(); }
    const AudioRunner& audioThread() const noexcept { return audio; }

    // What each thread is inside, for a report of a step that hangs: a Call::Kind, or one of these.
    static constexpr int kIdle = -1, kProcessing = -2, kDestroying = -3;
    struct Doing
    {
        std::atomic<int> host { kIdle }, otherHost { kIdle }, audio { kIdle }, message { kIdle };
    };
    const Doing& doing() const noexcept { return now; }

private:
    void createInstance();
    void endInstance (const StepPlan& plan, std::uint64_t step);
    void closeWindows();

    void runHostCall (const Call& call, std::atomic<int>& doing, std::uint64_t step);
    void runMessageCall (const Call& call, std::uint64_t step);
    void runStateCall (const Call& call, std::uint64_t step);
    // Lets the message thread run until `running` reaches 0, busy with its own work meanwhile or
    // only dispatching what is queued.
    void waitPumping (const std::atomic<int>& running, StepPlan::Busy busy = StepPlan::Busy::no);
    void quietChecks (std::uint64_t step);

    const std::uint64_t seed;
    const juce::File statisticsFolder;
    Findings& findings;
    std::atomic<long> callCount { 0 };
    std::atomic<long> kindCount[Call::pump + 1] {};
    std::atomic<long> teardownCount { 0 };
    Doing now;

    SessionModel model; // what the planner made of the calls so far
    AudioRunner audio;
    std::unique_ptr<ThudlanternProcessor> processor;
    std::unique_ptr<ChunkSource> chunks;
    RoundTrip roundTrip;

    // Message thread only.
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    int displaysOpen = 0;

    std::mutex savedLock; // the fuzzer's own; never held across a call into the processor
    std::vector<juce::MemoryBlock> savedThisStep;
};
} // namespace Thudlantern::HostFuzz
