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
//   wakeups_per_s_per_instance   context switches of the whole process per instance per second:
//                                a thread or timer that wakes with nothing to do shows here
//   threads_per_instance         threads the instances added, per instance
//   peer_…                       the same for the peer
//   ratio                        core_pct_per_instance / peer_core_pct_per_instance
//
// THUDLANTERN_INSTANCE_BENCH_SECONDS sets how long each case runs (default 3). With
// THUDLANTERN_BENCH_BASELINE_VST3 naming another build of the bundle (an earlier version, say),
// that one is measured in the same run as well: baseline_core_pct_per_instance and so on.

#include "HostedCarvers.h"
#include "SyntheticMix.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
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
        });

    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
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
    double wakeupsPerSecond = 0.0;
    double threads = 0.0;
};

PerInstance perInstance (const Cost& withInstances, const Cost& empty, int count)
{
    PerInstance result;
    result.corePercent = 100.0 * (withInstances.cpuSeconds / withInstances.seconds - empty.cpuSeconds / empty.seconds) / count;
    result.wakeupsPerSecond = (withInstances.switches / withInstances.seconds - empty.switches / empty.seconds) / count;
    result.threads = (double) (withInstances.threads - empty.threads) / count;
    return result;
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

void InstanceCost (benchmark::State& state, HostMode mode)
{
    const int count = (int) state.range (0);
    for (auto _ : state)
    {
        std::vector<Carver> none;
        const auto empty = run (none, mode);

        juce::String error;
        auto measureBundle = [&] (const char* bundle, const std::string& prefix)
        {
            auto carvers = loadMany (
                count, [bundle] (juce::String& e) { return loadThudlantern (bundle, 40.0f, e); }, error);
            if (carvers.empty())
                return false;
            const auto cost = perInstance (run (carvers, mode), empty, count);
            state.counters[prefix + "core_pct_per_instance"] = cost.corePercent;
            state.counters[prefix + "wakeups_per_s_per_instance"] = cost.wakeupsPerSecond;
            state.counters[prefix + "threads_per_instance"] = cost.threads;
            return true;
        };
        if (! measureBundle (THUDLANTERN_BENCH_VST3_BUNDLE, ""))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        if (const char* baseline = std::getenv ("THUDLANTERN_BENCH_BASELINE_VST3"))
            measureBundle (baseline, "baseline_");

        auto peer = loadMany (
            count, [] (juce::String& e) { return loadPeer (e); }, error);
        if (peer.empty())
            continue; // the peer is optional: the note says why it is missing
        const auto peerCost = perInstance (run (peer, mode), empty, count);
        state.counters["peer_core_pct_per_instance"] = peerCost.corePercent;
        state.counters["peer_wakeups_per_s_per_instance"] = peerCost.wakeupsPerSecond;
        state.counters["peer_threads_per_instance"] = peerCost.threads;
        if (peerCost.corePercent > 0.0)
            state.counters["ratio"] = state.counters["core_pct_per_instance"] / peerCost.corePercent;
    }
}
} // namespace

BENCHMARK_CAPTURE (InstanceCost, playing, HostMode::playing)->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceCost, stopped, HostMode::stopped)->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceCost, not_called, HostMode::notCalled)->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (InstanceCost, deactivated, HostMode::deactivated)->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond);
