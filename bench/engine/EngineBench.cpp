// Cost of the carve: the literal framework-filter reference against the
// shipped engine on 10 s of stereo 48 kHz bass with a kick every 500 ms.
//
// Counters:
//   audio_s_per_cpu_s  seconds of stereo audio processed per CPU second
//   speedup            reference CPU time / shipped CPU time (CarveComparison,
//                      FastAgainstExactFactors)
//   max_abs_diff       largest output difference between the two
//   idle_cost_ratio    the engine with the carve idle (no kick) / a plain copy
//                      plus the sidechain monitor and detector it always runs

#include "ReferenceCarve.h"
#include "SyntheticMix.h"

#include "Engine/DuckDetector.h"
#include "Engine/DuckingEngine.h"
#include "Engine/PeakCoefficients.h"
#include "Engine/SidechainMonitor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace
{
using namespace Thudlantern;

constexpr double kSampleRate = 48000.0;
// Sets both the length of the material and the numerator of the rate counters, so changing it
// keeps them in step.
constexpr double kSeconds = 10.0;
constexpr int kBlockSize = 512;

const Synthetic::Mix& material()
{
    // Built on the first call and shared from then on. The Output constructor calls this too, so a
    // benchmark that creates its Output before its loop has the mix ready before timing starts.
    static const auto mix = Synthetic::makeBassAndKick (kSampleRate, kSeconds, 0.5);
    return mix;
}

// The same bass without a kick: the carve rests at 0 dB throughout.
const Synthetic::Mix& idleMaterial()
{
    // A copy of the shared mix with only the kick samples zeroed. The bass keeps its content and
    // length, so an Output, which is sized from material(), fits this mix as well.
    static const auto mix = []
    {
        auto m = material();
        std::fill (m.kick.left.begin(), m.kick.left.end(), 0.0f);
        std::fill (m.kick.right.begin(), m.kick.right.end(), 0.0f);
        return m;
    }();
    return mix;
}

// Every engine run takes its settings from here, so compared runs differ only in the engine.
// Fields not set keep the defaults of BlockSettings. The slope of 40 becomes 0.4 in the reference
// engine, which mixes 0.6 of the single filter with 0.4 of the four-stage cascade.
BlockSettings carveSettings()
{
    BlockSettings settings;
    settings.carveFrequencyHz = 65.40639f;
    settings.width = 2.0f;
    settings.slopePercent = 40.0f;
    settings.depthDb = 18.0f;
    settings.attackMs = 2.0f;
    settings.releaseMs = 120.0f;
    return settings;
}

// The processor runs with denormals flushed; so do the measurements.
class ScopedFlushDenormals
{
public:
    // The control register belongs to the thread, so the object has to live on the thread that
    // runs the benchmark loop. The old value is kept whole and written back by the destructor, so
    // the mode does not leak into the next benchmark. Without SSE both ends do nothing.
    ScopedFlushDenormals()
    {
#if defined(__SSE__) || defined(_M_X64)
        saved = _mm_getcsr();
        _mm_setcsr (saved | 0x8040u); // flush-to-zero and denormals-are-zero
#endif
    }

    ~ScopedFlushDenormals()
    {
#if defined(__SSE__) || defined(_M_X64)
        _mm_setcsr (saved);
#endif
    }

private:
    unsigned int saved = 0;
};

// Allocates in the constructor, so a benchmark that creates it ahead of its loop has no output
// allocation in the timed part. Both channels are as long as the bass in material().
struct Output
{
    std::vector<float> left, right;

    Output() : left (material().bass.left.size()), right (material().bass.right.size()) {}
};

// Runs any engine-like object over the whole material block by block.
template <typename Process> void runMaterial (Output& out, Process&& process, const Synthetic::Mix& mix = material())
{
    const int length = mix.bass.size();

    // The last block may be shorter than the rest: 480,000 samples give 937 blocks of 512 and a
    // final one of 256. Processors therefore have to go by the sample count in BlockIo and not by
    // kBlockSize.
    for (int start = 0; start < length; start += kBlockSize)
    {
        const int n = std::min (kBlockSize, length - start);
        const float* in[] = { mix.bass.left.data() + start, mix.bass.right.data() + start };
        const float* side[] = { mix.kick.left.data() + start, mix.kick.right.data() + start };
        float* dst[] = { out.left.data() + start, out.right.data() + start };
        process (BlockIo { in, dst, 2, n, side, 2 });
    }
}

// Prepares the engine on every run, so the cost of prepare is part of the measured time.
// runReference does the same with equal arguments, which keeps the comparison even.
void runShipped (DuckingEngine& engine, Output& out, const Synthetic::Mix& mix = material())
{
    const auto settings = carveSettings();
    engine.prepare (kSampleRate, kBlockSize, false, false);
    runMaterial (
        out, [&] (const BlockIo& io) { engine.process (io, settings, nullptr); }, mix);
}

// What the engine does whatever the carve does: pass the bass on, watch the
// sidechain and run the detector.
void runCopyAndDetector (SidechainMonitor& monitor, DuckDetector& detector, std::vector<float>& gains, Output& out,
                         const Synthetic::Mix& mix)
{
    const auto settings = carveSettings();
    monitor.prepare (kSampleRate);
    detector.prepare (kSampleRate);
    runMaterial (
        out,
        [&] (const BlockIo& io)
        {
            for (int c = 0; c < io.numMainChannels; ++c)
                std::copy (io.mainIn[c], io.mainIn[c] + io.numSamples, io.mainOut[c]);
            monitor.processBlock (io.mainIn, io.numMainChannels, io.sidechain, io.numSidechainChannels, io.numSamples);
            detector.beginBlock ({ settings.attackMs, settings.releaseMs, settings.hpfHz, settings.lengthPercent });
            // The first lambda feeds the detector the mean of both sidechain channels, relying on
            // runMaterial passing two of them; the reference engine averages in the same way. The
            // second stores each gain by its index in the block, so gains must hold at least
            // kBlockSize values.
            detector.stepBlock (
                io.numSamples, settings.depthDb, [&] (int i) noexcept { return (io.sidechain[0][i] + io.sidechain[1][i]) * 0.5f; },
                [&] (int i, float, float gainDb, float) noexcept { gains[static_cast<size_t> (i)] = gainDb; });
            detector.endBlock();
        },
        mix);
}

void runReference (Reference::ReferenceEngine& engine, Output& out)
{
    const auto settings = carveSettings();
    engine.prepare (kSampleRate, kBlockSize, false, false);
    runMaterial (out, [&] (const BlockIo& io) { engine.process (io, settings); });
}

// Counts the CPU time of the calling thread only: time spent waiting or preempted is left out, and
// so is work done on other threads. Only the difference between two readings is of use.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
}

// Compares linear sample values, not decibels, over both channels. The length of a.left bounds the
// loop for all four buffers, so they must be equally long. Each run overwrites its Output, so a
// call after the loop sees the last iteration.
double largestDifference (const Output& a, const Output& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
    {
        largest = std::max (largest, static_cast<double> (std::abs (a.left[i] - b.left[i])));
        largest = std::max (largest, static_cast<double> (std::abs (a.right[i] - b.right[i])));
    }
    return largest;
}

// The library multiplies this value by the iteration count and divides by the CPU time of the
// loop. With 10 s of audio, 50 iterations in 2 s of CPU time show as 250.
void setAudioRate (benchmark::State& state)
{
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter (kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// Runs `reference` and `measured` once each per iteration, so their ratio is
// not skewed by whatever else the machine was doing between two separate
// benchmarks; returns their summed CPU seconds (reference, measured).
template <typename Reference, typename Measured>
std::pair<double, double> timeBoth (benchmark::State& state, Reference&& reference, Measured&& measured)
{
    double referenceCpu = 0.0, measuredCpu = 0.0;
    for (auto _ : state)
    {
        // Three readings are enough, as t1 ends the first run and starts the second. Callers must
        // unpack the returned pair in the order in which they passed the two callables.
        const double t0 = threadCpuSeconds();
        reference();
        const double t1 = threadCpuSeconds();
        measured();
        const double t2 = threadCpuSeconds();
        referenceCpu += t1 - t0;
        measuredCpu += t2 - t1;
        // Makes the compiler treat the buffers' memory as observed, so that their writes are kept.
        // It comes after t2 and adds to neither sum.
        benchmark::ClobberMemory();
    }
    return { referenceCpu, measuredCpu };
}

// Gives the cost of the block loop and a plain stereo copy, a floor against which to read the
// rates of the engines.
void PassThrough (benchmark::State& state)
{
    ScopedFlushDenormals flush;
    Output out;
    for (auto _ : state)
    {
        runMaterial (out,
                     [] (const BlockIo& io)
                     {
                         for (int c = 0; c < io.numMainChannels; ++c)
                             std::copy (io.mainIn[c], io.mainIn[c] + io.numSamples, io.mainOut[c]);
                     });
        benchmark::DoNotOptimize (out.left.data());
        benchmark::ClobberMemory();
    }
    setAudioRate (state);
}

void ShippedEngine (benchmark::State& state)
{
    ScopedFlushDenormals flush;
    auto engine = std::make_unique<DuckingEngine>();
    Output out;
    for (auto _ : state)
    {
        runShipped (*engine, out);
        benchmark::DoNotOptimize (out.left.data());
    }
    setAudioRate (state);
}

// The engine with the power function's factors against the shipped one, in
// the same iteration.
void FastAgainstExactFactors (benchmark::State& state)
{
    ScopedFlushDenormals flush;
    auto fast = std::make_unique<DuckingEngine>();
    auto exact = std::make_unique<DuckingEngine>();
    // Set once, before the loop, while runShipped prepares the engine again in each iteration, so
    // the comparison depends on the choice outlasting prepare.
    exact->setExactGainFactors (true);
    Output fastOut, exactOut;
    const auto [exactCpu, fastCpu] = timeBoth (
        state, [&] { runShipped (*exact, exactOut); }, [&] { runShipped (*fast, fastOut); });

    const auto iterations = static_cast<double> (state.iterations());
    state.counters["speedup"] = exactCpu / fastCpu;
    // Worked out from the separate sums because the library's own timer spans both runs, which
    // rules out setAudioRate here. Five iterations are 50 s of audio; at 0.25 s of CPU time that
    // makes 200.
    state.counters["shipped_audio_s_per_cpu_s"] = kSeconds * iterations / fastCpu;
    state.counters["exact_factors_audio_s_per_cpu_s"] = kSeconds * iterations / exactCpu;
    state.counters["max_abs_diff"] = largestDifference (fastOut, exactOut);
}

// The gain factors alone: the power function per sample against the shipped
// polynomial, on a gain that moves every sample.
void GainFactors (benchmark::State& state)
{
    std::vector<float> gains (static_cast<size_t> (kSampleRate * kSeconds));
    // The gain swings between 0 and -18 dB, going down and back in about 10,472 samples (pi /
    // 0.0003), so the run covers the whole range many times.
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = -18.0f * std::abs (std::sin (static_cast<float> (i) * 0.0003f));
    std::vector<float> full (gains.size()), quarter (gains.size());
    const int n = static_cast<int> (gains.size());

    const auto [powCpu, fastCpu] = timeBoth (
        state,
        [&]
        {
            for (size_t i = 0; i < gains.size(); ++i)
            {
                full[i] = peakGainFactor (gains[i]);
                // A quarter of the decibels is the share of one of the four cascade stages: at -18
                // dB each takes -4.5 dB, and together they come back to -18 dB.
                quarter[i] = peakGainFactor (0.25f * gains[i]);
            }
            benchmark::DoNotOptimize (full.data());
        },
        [&]
        {
            fastPeakGainFactors (gains.data(), n, full.data(), quarter.data());
            benchmark::DoNotOptimize (full.data());
        });

    // One sample here means one gain turned into two factors, full and quarter. Five iterations
    // over 480,000 gains are 2.4 million samples, so 0.012 s of CPU time would show as 5 ns.
    const auto samples = static_cast<double> (state.iterations()) * static_cast<double> (n);
    state.counters["speedup"] = powCpu / fastCpu;
    state.counters["pow_ns_per_sample"] = 1.0e9 * powCpu / samples;
    state.counters["fast_ns_per_sample"] = 1.0e9 * fastCpu / samples;
}

// The engine without a kick against a copy plus the sidechain work, in the same iteration.
void IdleAgainstCopyAndDetector (benchmark::State& state)
{
    ScopedFlushDenormals flush;
    auto engine = std::make_unique<DuckingEngine>();
    auto monitor = std::make_unique<SidechainMonitor>();
    auto detector = std::make_unique<DuckDetector>();
    std::vector<float> gains (kBlockSize);
    Output engineOut, copyOut;
    const auto [copyCpu, engineCpu] = timeBoth (
        state, [&] { runCopyAndDetector (*monitor, *detector, gains, copyOut, idleMaterial()); },
        [&] { runShipped (*engine, engineOut, idleMaterial()); });

    const auto iterations = static_cast<double> (state.iterations());
    // The measured run is on top here, the reverse of the speedup counters: 1.2 would mean that
    // the idle engine costs a fifth more than the copy with its sidechain work.
    state.counters["idle_cost_ratio"] = engineCpu / copyCpu;
    state.counters["idle_audio_s_per_cpu_s"] = kSeconds * iterations / engineCpu;
    state.counters["copy_and_detector_audio_s_per_cpu_s"] = kSeconds * iterations / copyCpu;
    // The copy's output is the untouched bass, so this shows how far the idle engine strays from
    // its input.
    state.counters["max_abs_diff"] = largestDifference (engineOut, copyOut);
}

// The design is a template parameter so that each variant can be registered as a benchmark of its
// own; it reaches the carve through the forwarding constructor of EngineWith.
template <Reference::CascadeDesign Design> void ReferenceCarve (benchmark::State& state)
{
    ScopedFlushDenormals flush;
    auto engine = std::make_unique<Reference::ReferenceEngine> (Design);
    Output out;
    for (auto _ : state)
    {
        runReference (*engine, out);
        benchmark::DoNotOptimize (out.left.data());
    }
    setAudioRate (state);
}

// Both carves in the same iteration.
template <Reference::CascadeDesign Design> void CarveComparison (benchmark::State& state)
{
    ScopedFlushDenormals flush;
    auto shipped = std::make_unique<DuckingEngine>();
    auto reference = std::make_unique<Reference::ReferenceEngine> (Design);
    Output shippedOut, referenceOut;
    const auto [referenceCpu, shippedCpu] = timeBoth (
        state, [&] { runReference (*reference, referenceOut); }, [&] { runShipped (*shipped, shippedOut); });

    const auto iterations = static_cast<double> (state.iterations());
    state.counters["speedup"] = referenceCpu / shippedCpu;
    state.counters["shipped_audio_s_per_cpu_s"] = kSeconds * iterations / shippedCpu;
    state.counters["reference_audio_s_per_cpu_s"] = kSeconds * iterations / referenceCpu;
    state.counters["max_abs_diff"] = largestDifference (shippedOut, referenceOut);
}
} // namespace

BENCHMARK (PassThrough)->Unit (benchmark::kMillisecond);
BENCHMARK (ShippedEngine)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (ReferenceCarve, Thudlantern::Reference::CascadeDesign::perFilter)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (ReferenceCarve, Thudlantern::Reference::CascadeDesign::perChannel)->Unit (benchmark::kMillisecond);
// A fixed count replaces the library's search for a suitable one, since each iteration already
// runs two engines over the whole material.
BENCHMARK_TEMPLATE (CarveComparison, Thudlantern::Reference::CascadeDesign::perFilter)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_TEMPLATE (CarveComparison, Thudlantern::Reference::CascadeDesign::perChannel)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (GainFactors)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (FastAgainstExactFactors)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (IdleAgainstCopyAndDetector)->Unit (benchmark::kMillisecond)->Iterations (5);

BENCHMARK_MAIN();
