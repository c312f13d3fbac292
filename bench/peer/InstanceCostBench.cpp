// What many instances cost a host beyond their audio: N = 1, 8 and 32 instances of the built VST3
// in one process, driven at real-time pace (48 kHz, 512-sample blocks) by one audio thread, with no
// window, against the peer (Debian's zam-plugins sidechain dynamic EQ, LV2) in the same run.
//
// Four ways a host holds its instances:
//   playing      blocks of bass and kick, transport playing
//   stopped      blocks of silence, transport stopped (hosts keep calling)
//   not_called   activated, but the host calls nothing (some hosts pause a silent track)
//   deactivated  the host deactivated them (releaseResources) and calls nothing
//
// Each case runs a host with no instance first and subtracts it, so the counters are the
// instances' own:
//   core_pct_per_instance        CPU time of the whole process per instance, % of one core
//   audio_thread_pct_per_instance  of which the host's audio thread spent in process calls
//   wakeups_per_s_per_instance   context switches of the whole process per instance per second:
//                                a thread or timer that wakes with nothing to do shows here
//   threads_per_instance         threads the instances added, per instance
//   in_process_…                 the same for the processor run in this process, without the
//                                plug-in wrapper and the framework's VST3 host
//   peer_…                       the same for the peer
//   ratio                        core_pct_per_instance / peer_core_pct_per_instance
//
// InstanceCost/<mode>/N sets N instances against a host with none, so the figures include what a
// process pays once however many instances it has; InstanceSlope/<mode> is the slope from 8 to
// 32 instances, what one more instance costs a session that already has some.
//
// THUDLANTERN_INSTANCE_BENCH_SECONDS sets how long each case runs (default 3). With
// THUDLANTERN_BENCH_BASELINE_VST3 naming another build of the bundle (an earlier version, say),
// that one is measured in the same run as well: baseline_core_pct_per_instance and so on.

#include "HostedCarvers.h"
#include "Processor/ThudlanternProcessor.h"
#include "SyntheticMix.h"
#include "support/MessageLoop.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Thudlantern::BenchHost;

enum class HostMode
{
    playing,
    stopped,
    notCalled,
    deactivated
};

double caseSeconds()
{
    if (const char* text = std::getenv ("THUDLANTERN_INSTANCE_BENCH_SECONDS"))
        if (const double seconds = std::atof (text); seconds > 0.0)
            return seconds;
    return 3.0;
}

const Thudlantern::Synthetic::Mix& material()
{
    static const auto mix = Thudlantern::Synthetic::makeBassAndKick (kSampleRate, 4.0, 0.5);
    return mix;
}

std::int64_t processCpuNanoseconds()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<std::int64_t> (ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

long contextSwitches()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

int threadCount() { return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories); }

class TransportPlayHead : public juce::AudioPlayHead
{
public:
    explicit TransportPlayHead (bool isPlaying) : playing (isPlaying) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (120.0);
        info.setTimeInSamples (position);
        return info;
    }

    std::int64_t position = 0;

private:
    const bool playing;
};

struct Cost
{
    double cpuSeconds = 0.0;
    double audioCpuSeconds = 0.0; // the host's audio thread alone
    double switches = 0.0;
    int threads = 0;
    double seconds = 0.0;
};

// Runs `carvers` the way `mode` says for a while, from this (the message) thread and one audio
// thread, and returns what the whole process spent.
Cost run (std::vector<Carver>& carvers, HostMode mode)
{
    const bool calling = mode == HostMode::playing || mode == HostMode::stopped;
    TransportPlayHead playHead (mode == HostMode::playing);

    for (auto& carver : carvers)
    {
        carver.instance->setPlayHead (&playHead);
        if (mode == HostMode::deactivated)
            carver.instance->releaseResources();
    }

    // One buffer per instance, as a host has: bass first, then the sidechain.
    std::vector<juce::AudioBuffer<float>> buffers;
    for (auto& carver : carvers)
        buffers.emplace_back (carver.channels + carver.sidechainChannels, kBlockSize);

    const auto& mix = material();
    const double seconds = caseSeconds();
    std::atomic<bool> finished { false };

    Cost cost;
    const auto cpuBefore = processCpuNanoseconds();
    const auto switchesBefore = contextSwitches();
    const auto start = std::chrono::steady_clock::now();

    // The host's audio thread wakes every block whether or not it calls anyone, so the case with
    // no instance subtracts its cost exactly.
    std::thread audio (
        [&]
        {
            timespec started {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &started);
            const auto period = std::chrono::duration<double> (kBlockSize / kSampleRate);
            auto deadline = std::chrono::steady_clock::now();
            int offset = 0;
            juce::MidiBuffer midi;
            while (! finished.load())
            {
                if (calling)
                {
                    for (size_t n = 0; n < carvers.size(); ++n)
                    {
                        auto& buffer = buffers[n];
                        const int channels = carvers[n].channels;
                        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                        {
                            const auto& source = ch < channels ? (ch % 2 == 0 ? mix.bass.left : mix.bass.right)
                                                               : ((ch - channels) % 2 == 0 ? mix.kick.left : mix.kick.right);
                            if (mode == HostMode::playing)
                                buffer.copyFrom (ch, 0, source.data() + offset, kBlockSize);
                            else
                                buffer.clear (ch, 0, kBlockSize);
                        }
                        carvers[n].instance->processBlock (buffer, midi);
                    }
                    playHead.position += kBlockSize;
                    offset = (offset + kBlockSize) % (mix.bass.size() - kBlockSize);
                }
                deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                std::this_thread::sleep_until (deadline);
            }
            timespec ended {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ended);
            cost.audioCpuSeconds = (double) (ended.tv_sec - started.tv_sec) + (double) (ended.tv_nsec - started.tv_nsec) * 1.0e-9;
        });

    Thudlantern::Testing::dispatchMessagesFor ((int) (seconds * 1000.0));
    cost.threads = threadCount(); // the audio thread included, as in the case with no instance
    finished = true;
    audio.join();

    cost.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    cost.cpuSeconds = (double) (processCpuNanoseconds() - cpuBefore) * 1.0e-9;
    cost.switches = (double) (contextSwitches() - switchesBefore);

    for (auto& carver : carvers)
    {
        if (mode == HostMode::deactivated)
            carver.instance->prepareToPlay (kSampleRate, kBlockSize);
        carver.instance->setPlayHead (nullptr);
    }
    return cost;
}

struct PerInstance
{
    double corePercent = 0.0;
    double audioCorePercent = 0.0; // of which on the host's audio thread
    double wakeupsPerSecond = 0.0;
    double threads = 0.0;
};

// What `more` costs beyond `fewer`, per instance: with `fewer` a host with no instance, the whole
// cost of each; with `fewer` a smaller set, the slope, free of what a process pays once (the
// framework's own timer and message threads, loaded libraries).
PerInstance perInstance (const Cost& more, const Cost& fewer, int extraInstances)
{
    auto rate = [] (double amount, const Cost& cost) { return amount / cost.seconds; };
    PerInstance result;
    result.corePercent = 100.0 * (rate (more.cpuSeconds, more) - rate (fewer.cpuSeconds, fewer)) / extraInstances;
    result.audioCorePercent = 100.0 * (rate (more.audioCpuSeconds, more) - rate (fewer.audioCpuSeconds, fewer)) / extraInstances;
    result.wakeupsPerSecond = (rate (more.switches, more) - rate (fewer.switches, fewer)) / extraInstances;
    result.threads = (double) (more.threads - fewer.threads) / extraInstances;
    return result;
}

void report (benchmark::State& state, const std::string& prefix, const PerInstance& cost)
{
    state.counters[prefix + "core_pct_per_instance"] = cost.corePercent;
    state.counters[prefix + "audio_thread_pct_per_instance"] = cost.audioCorePercent;
    state.counters[prefix + "wakeups_per_s_per_instance"] = cost.wakeupsPerSecond;
    state.counters[prefix + "threads_per_instance"] = cost.threads;
}

bool prepareAll (std::vector<Carver>& carvers, juce::String& error)
{
    for (auto& carver : carvers)
    {
        carver.instance->setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
        carver.instance->prepareToPlay (kSampleRate, kBlockSize);
        if (! carver.applySettings (error))
            return false;
    }
    return true;
}

template <typename Load> std::vector<Carver> loadMany (int count, Load&& load, juce::String& error)
{
    std::vector<Carver> carvers;
    for (int n = 0; n < count; ++n)
    {
        auto carver = load (error);
        if (carver.instance == nullptr)
            return {};
        carvers.push_back (std::move (carver));
    }
    if (! prepareAll (carvers, error))
        return {};
    return carvers;
}

using Loader = std::function<Carver (juce::String&)>;

Loader ourBundle (const char* bundle)
{
    return [bundle] (juce::String& error) { return loadThudlantern (bundle, 40.0f, error); };
}

// Loads `count` instances, runs them as `mode` says and unloads them; false if they did not load.
bool measure (const Loader& load, int count, HostMode mode, Cost& cost, juce::String& error)
{
    auto carvers = loadMany (count, load, error);
    if (carvers.empty())
        return false;
    cost = run (carvers, mode);
    return true;
}

// The kinds measured in one case: ours, an earlier build of ours when named, and the peer when
// installed (without it the comparison counters are missing and the case still reports ours).
struct Kind
{
    std::string prefix;
    Loader load;
    bool required;
};

std::vector<Kind> kinds()
{
    std::vector<Kind> result { { "", ourBundle (THUDLANTERN_BENCH_VST3_BUNDLE), true } };
    // The processor itself, in this process, without the plug-in wrapper and the framework's VST3
    // host: what is ours alone. (The host gives each VST3 instance a 60 Hz parameter timer of its
    // own, which the bundle's figures include.)
    result.push_back ({ "in_process_",
                        [] (juce::String& error) { return thudlanternCarver (std::make_unique<ThudlanternProcessor>(), 40.0f, error); },
                        true });
    if (const char* baseline = std::getenv ("THUDLANTERN_BENCH_BASELINE_VST3"))
        result.push_back ({ "baseline_", ourBundle (baseline), false });
    result.push_back ({ "peer_", [] (juce::String& error) { return loadPeer (error); }, false });
    return result;
}

void addRatio (benchmark::State& state)
{
    if (state.counters.count ("peer_core_pct_per_instance") != 0 && state.counters["peer_core_pct_per_instance"] > 0.0)
        state.counters["ratio"] = state.counters["core_pct_per_instance"] / state.counters["peer_core_pct_per_instance"];
}

// N instances against a host with none.
void InstanceCost (benchmark::State& state, HostMode mode)
{
    const int count = (int) state.range (0);
    for (auto _ : state)
    {
        std::vector<Carver> none;
        const auto empty = run (none, mode);
        for (const auto& kind : kinds())
        {
            Cost cost;
            juce::String error;
            if (measure (kind.load, count, mode, cost, error))
                report (state, kind.prefix, perInstance (cost, empty, count));
            else if (kind.required)
            {
                state.SkipWithError (error.toRawUTF8());
                return;
            }
        }
        addRatio (state);
    }
}

// The slope from 8 to 32 instances: what one more instance costs in a session that already has some.
void InstanceSlope (benchmark::State& state, HostMode mode)
{
    for (auto _ : state)
    {
        for (const auto& kind : kinds())
        {
            Cost eight, thirtyTwo;
            juce::String error;
            if (measure (kind.load, 8, mode, eight, error) && measure (kind.load, 32, mode, thirtyTwo, error))
                report (state, kind.prefix, perInstance (thirtyTwo, eight, 24));
            else if (kind.required)
            {
                state.SkipWithError (error.toRawUTF8());
                return;
            }
        }
        addRatio (state);
    }
}
} // namespace

BENCHMARK_CAPTURE (InstanceCost, playing, HostMode::playing)->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceCost, stopped, HostMode::stopped)->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceCost, not_called, HostMode::notCalled)->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceCost, deactivated, HostMode::deactivated)->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceSlope, playing, HostMode::playing)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceSlope, stopped, HostMode::stopped)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceSlope, not_called, HostMode::notCalled)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceSlope, deactivated, HostMode::deactivated)->Iterations (1)->Unit (benchmark::kSecond);
