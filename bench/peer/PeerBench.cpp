// Cost of the carve as a host sees it, against a sidechain dynamic EQ with one
// bell recomputed every sample (ZamDynamicEQ, Debian's zam-plugins, loaded as
// LV2). Both plug-ins are loaded through the framework's hosting, fed the same
// bass and kick at 48 kHz in 512-sample blocks and set to carve about the same
// depth (10 dB, the peer's most) at the same frequency (C2, 65.4 Hz).
//
// The built plug-in runs as VST3 with a stereo bass and a stereo sidechain;
// the peer's LV2 is mono with a mono sidechain (its VST3 build never receives
// its sidechain). Costs are therefore per sample and per carved channel.
//
// Counters (each the minimum over kRounds × kPasses passes of the whole material):
//   ns_per_sample_channel       Thudlantern
//   peer_ns_per_sample_channel  the peer
//   ratio                       Thudlantern / peer
//   cut_db, peer_cut_db         level removed from the bass over the material,
//                               to show that both really carve
//
// With THUDLANTERN_BENCH_BASELINE_VST3 naming another build of the bundle (an
// earlier version, say), that one is measured in the same run as well:
//   baseline_ns_per_sample_channel, baseline_ratio (baseline / peer)

#include "HostedCarvers.h"
#include "SyntheticMix.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
using Thudlantern::Synthetic::Mix;

using namespace Thudlantern::BenchHost;

constexpr double kSeconds = 4.0;
constexpr int kPasses = 5; // per round, the plug-ins taking turns
constexpr int kRounds = 3;
const Mix& material (bool withKick)
{
    static const auto mix = Thudlantern::Synthetic::makeBassAndKick (kSampleRate, kSeconds, 0.5);
    static const auto idle = []
    {
        auto m = mix;
        std::fill (m.kick.left.begin(), m.kick.left.end(), 0.0f);
        std::fill (m.kick.right.begin(), m.kick.right.end(), 0.0f);
        return m;
    }();
    return withKick ? mix : idle;
}

// CPU time of this thread: the machine is shared, and time spent waiting for
// a core is not the plug-in's cost.
int64_t threadCpuNanoseconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t> (ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Measurement
{
    double nsPerSampleChannel = std::numeric_limits<double>::infinity();
    double cutDb = 0.0;
};

// Runs the material through `carver` kPasses times; the fastest pass counts.
// The buffer holds the bass channels first, then the sidechain channels.
Measurement measure (Carver& carver, const Mix& mix)
{
    auto& p = *carver.instance;
    const int total = carver.channels + carver.sidechainChannels;
    const int length = mix.bass.size();
    juce::AudioBuffer<float> buffer (std::max (total, p.getTotalNumOutputChannels()), kBlockSize);
    juce::MidiBuffer midi;

    p.setNonRealtime (false);
    p.prepareToPlay (kSampleRate, kBlockSize);
    juce::String ignored;
    carver.applySettings (ignored);

    // One silent block first: an LV2 host hands parameter changes over with the next block.
    buffer.clear();
    p.processBlock (buffer, midi);

    Measurement m;
    for (int pass = 0; pass < kPasses; ++pass)
    {
        double dryEnergy = 0.0, wetEnergy = 0.0;
        int64_t elapsed = 0;

        for (int start = 0; start + kBlockSize <= length; start += kBlockSize)
        {
            const float* bass[] = { mix.bass.left.data() + start, mix.bass.right.data() + start };
            const float* kick[] = { mix.kick.left.data() + start, mix.kick.right.data() + start };
            for (int c = 0; c < carver.channels; ++c)
                buffer.copyFrom (c, 0, bass[c], kBlockSize);
            for (int c = 0; c < carver.sidechainChannels; ++c)
                buffer.copyFrom (carver.channels + c, 0, kick[c], kBlockSize);

            const auto t0 = threadCpuNanoseconds();
            p.processBlock (buffer, midi);
            elapsed += threadCpuNanoseconds() - t0;

            for (int c = 0; c < carver.channels; ++c)
                for (int i = 0; i < kBlockSize; ++i)
                {
                    dryEnergy += static_cast<double> (bass[c][i]) * bass[c][i];
                    wetEnergy += static_cast<double> (buffer.getSample (c, i)) * buffer.getSample (c, i);
                }
        }

        const double samples = static_cast<double> ((length / kBlockSize) * kBlockSize);
        m.nsPerSampleChannel = std::min (m.nsPerSampleChannel, static_cast<double> (elapsed) / (samples * carver.channels));
        m.cutDb = 10.0 * std::log10 (dryEnergy / std::max (wetEnergy, 1.0e-30));
    }

    if (std::getenv ("THUDLANTERN_BENCH_VERBOSE") != nullptr)
    {
        std::fprintf (stderr, "%s:", p.getName().toRawUTF8());
        for (auto* parameter : p.getParameters())
            std::fprintf (stderr, " [%s = %s]", parameter->getName (32).toRawUTF8(), parameter->getCurrentValueAsText().toRawUTF8());
        std::fprintf (stderr, "\n");
    }

    p.releaseResources();
    return m;
}

// slope: Thudlantern's slope in percent; withKick false: the carve idles.
void PeerComparison (benchmark::State& state, float slopePercent, bool withKick)
{
    juce::String error;
    auto thudlantern = loadThudlantern (THUDLANTERN_BENCH_VST3_BUNDLE, slopePercent, error);
    if (thudlantern.instance == nullptr)
    {
        state.SkipWithError (("Thudlantern VST3: " + error).toRawUTF8());
        return;
    }
    auto peer = loadPeer (error);
    if (peer.instance == nullptr)
    {
        state.SkipWithError (("peer LV2: " + error).toRawUTF8());
        return;
    }

    Carver baseline;
    if (const auto* baselineBundle = std::getenv ("THUDLANTERN_BENCH_BASELINE_VST3"))
    {
        baseline = loadThudlantern (baselineBundle, slopePercent, error);
        if (baseline.instance == nullptr)
        {
            state.SkipWithError (("baseline VST3: " + error).toRawUTF8());
            return;
        }
    }

    const auto& mix = material (withKick);
    Measurement ours, theirs, before;
    const auto keepFastest = [] (Measurement& kept, const Measurement& m)
    {
        kept.cutDb = m.cutDb;
        kept.nsPerSampleChannel = std::min (kept.nsPerSampleChannel, m.nsPerSampleChannel);
    };
    for (auto _ : state)
    {
        // Taking turns, so that all of them see the same machine.
        for (int round = 0; round < kRounds; ++round)
        {
            keepFastest (ours, measure (thudlantern, mix));
            keepFastest (theirs, measure (peer, mix));
            if (baseline.instance != nullptr)
                keepFastest (before, measure (baseline, mix));
        }
    }

    if (baseline.instance != nullptr)
    {
        state.counters["baseline_ns_per_sample_channel"] = before.nsPerSampleChannel;
        state.counters["baseline_ratio"] = before.nsPerSampleChannel / theirs.nsPerSampleChannel;
    }

    state.counters["ns_per_sample_channel"] = ours.nsPerSampleChannel;
    state.counters["peer_ns_per_sample_channel"] = theirs.nsPerSampleChannel;
    state.counters["ratio"] = ours.nsPerSampleChannel / theirs.nsPerSampleChannel;
    state.counters["cut_db"] = ours.cutDb;
    state.counters["peer_cut_db"] = theirs.cutDb;
}
} // namespace

BENCHMARK_CAPTURE (PeerComparison, carving_slope40, 40.0f, true)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (PeerComparison, carving_slope0, 0.0f, true)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (PeerComparison, carving_slope100, 100.0f, true)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (PeerComparison, idle_slope40, 40.0f, false)->Iterations (1)->Unit (benchmark::kMillisecond);
