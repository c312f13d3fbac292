// Cost of the kick pitch tracker: the literal per-lag tracker against the shipped one on a
// one-second kick capture at 48 kHz, and the shipped one on the same kick at other sample rates.
//
// Counters (PitchComparison):
//   speedup            literal CPU time / shipped CPU time, both measured in the same iterations
//   max_rel_freq_diff  largest relative difference of frame and root frequencies
//   frames_equal       1 when every frame, lag and the segment agree exactly, else 0
//
// Counters (PitchCostByRate):
//   ms_48k             CPU milliseconds of one track at 48 kHz
//   x_44k1 ... x_384k  CPU time at that rate / CPU time at 48 kHz, all measured in the same iterations
//   max_cents_vs_48k   largest distance of a rate's root from the 48 kHz root, in cents

#include "LiteralPitchTracker.h"
#include "support/Signals.h"

#include "Analysis/Root/PitchTracker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace
{
using namespace Thudlantern;

constexpr double kSampleRate = 48000.0;

std::vector<float> kickAt (double sampleRate)
{
    Synthetic::KickShape shape;
    shape.rootHz = 49.0;
    return Synthetic::kick (shape, 1.0, sampleRate);
}

const std::vector<float>& capture()
{
    static const auto x = kickAt (kSampleRate);
    return x;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
}

double relativeDifference (double a, double b)
{
    if (a == b)
        return 0.0;
    return std::abs (a - b) / std::max (std::abs (a), std::abs (b));
}

bool sameFrames (const PitchTrack& a, const PitchTrack& b)
{
    if (a.ok != b.ok || a.frames.size() != b.frames.size() || a.segmentFound != b.segmentFound ||
        a.segmentStartMs != b.segmentStartMs || a.segmentEndMs != b.segmentEndMs)
        return false;

    for (size_t i = 0; i < a.frames.size(); ++i)
    {
        const auto& x = a.frames[i];
        const auto& y = b.frames[i];
        if (x.timeMs != y.timeMs || x.frequency != y.frequency || x.rms != y.rms || x.cents != y.cents ||
            x.clarityDb != y.clarityDb || x.unreliable != y.unreliable)
            return false;
    }

    return true;
}

void ShippedTracker (benchmark::State& state)
{
    const auto& x = capture();
    for (auto _ : state)
    {
        auto track = trackPitch (x.data(), static_cast<int> (x.size()), kSampleRate);
        benchmark::DoNotOptimize (track.frames.data());
    }
    state.counters["frames"] =
        static_cast<double> (trackPitch (x.data(), static_cast<int> (x.size()), kSampleRate).frames.size());
}

void LiteralTracker (benchmark::State& state)
{
    const auto& x = capture();
    for (auto _ : state)
    {
        auto track = Literal::trackPitch (x.data(), static_cast<int> (x.size()), kSampleRate);
        benchmark::DoNotOptimize (track.frames.data());
    }
}

// Both trackers in the same iterations, so the ratio is not skewed by whatever else the machine
// was doing between two separate benchmarks.
void PitchComparison (benchmark::State& state)
{
    const auto& x = capture();
    const int n = static_cast<int> (x.size());
    double literalCpu = 0.0, shippedCpu = 0.0;
    PitchTrack literal, shipped;
    std::vector<Literal::FrameDetail> lags;

    for (auto _ : state)
    {
        lags.clear();
        const double t0 = threadCpuSeconds();
        literal = Literal::trackPitch (x.data(), n, kSampleRate, &lags);
        const double t1 = threadCpuSeconds();
        shipped = trackPitch (x.data(), n, kSampleRate);
        const double t2 = threadCpuSeconds();
        literalCpu += t1 - t0;
        shippedCpu += t2 - t1;
        benchmark::DoNotOptimize (literal.frames.data());
        benchmark::DoNotOptimize (shipped.frames.data());
    }

    double largest = relativeDifference (shipped.frequency, literal.frequency);
    bool lagsEqual = lags.size() == shipped.frames.size();

    for (size_t i = 0; i < std::min (lags.size(), shipped.frames.size()); ++i)
    {
        largest = std::max (largest, relativeDifference (shipped.frames[i].frequency, literal.frames[i].frequency));
        lagsEqual = lagsEqual && std::lround (kSampleRate / shipped.frames[i].frequency) == lags[i].lag;
    }

    state.counters["speedup"] = literalCpu / shippedCpu;
    state.counters["max_rel_freq_diff"] = largest;
    state.counters["frames_equal"] = sameFrames (shipped, literal) && lagsEqual ? 1.0 : 0.0;
    state.counters["frames"] = static_cast<double> (shipped.frames.size());
}

// The same kick rendered at each rate (not resampled from one), tracked in turn in every
// iteration, so each rate's cost is a ratio to the 48 kHz cost of the same moments.
void PitchCostByRate (benchmark::State& state)
{
    struct Rate
    {
        double hz;
        const char* counter;
        std::vector<float> kick;
        double cpu = 0.0;
        double rootHz = 0.0;
    };
    std::vector<Rate> rates;
    for (const auto& [hz, counter] : { std::pair { 44100.0, "x_44k1" }, std::pair { 48000.0, "ms_48k" }, std::pair { 96000.0, "x_96k" },
                                       std::pair { 192000.0, "x_192k" }, std::pair { 384000.0, "x_384k" } })
        rates.push_back ({ hz, counter, kickAt (hz) });

    for (auto _ : state)
    {
        for (auto& rate : rates)
        {
            const double t0 = threadCpuSeconds();
            const auto track = trackPitch (rate.kick.data(), static_cast<int> (rate.kick.size()), rate.hz);
            rate.cpu += threadCpuSeconds() - t0;
            rate.rootHz = track.frequency;
            benchmark::DoNotOptimize (track.frames.data());
        }
    }

    const auto& reference = rates[1];
    double largestCents = 0.0;
    for (const auto& rate : rates)
    {
        state.counters[rate.counter] =
            &rate == &reference ? 1000.0 * rate.cpu / static_cast<double> (state.iterations()) : rate.cpu / reference.cpu;
        if (rate.rootHz > 0.0 && reference.rootHz > 0.0)
            largestCents = std::max (largestCents, std::abs (1200.0 * std::log2 (rate.rootHz / reference.rootHz)));
    }
    state.counters["max_cents_vs_48k"] = largestCents;
}
} // namespace

BENCHMARK (ShippedTracker)->Unit (benchmark::kMillisecond);
BENCHMARK (LiteralTracker)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (PitchComparison)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (PitchCostByRate)->Unit (benchmark::kMillisecond)->Iterations (3);
