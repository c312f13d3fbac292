// Cost of the carve: the literal framework-filter reference against the
// shipped engine on 10 s of stereo 48 kHz bass with a kick every 500 ms.
//
// Counters:
//   audio_s_per_cpu_s  seconds of stereo audio processed per CPU second
//   speedup            reference CPU time / shipped CPU time (CarveComparison)
//   max_abs_diff       largest output difference between the two

#include "ReferenceCarve.h"
#include "SyntheticMix.h"

#include "Engine/DuckingEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace
{
using namespace Thudlantern;

constexpr double kSampleRate = 48000.0;
constexpr double kSeconds = 10.0;
constexpr int kBlockSize = 512;

const Synthetic::Mix& material()
{
    static const auto mix = Synthetic::makeBassAndKick (kSampleRate, kSeconds, 0.5);
    return mix;
}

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

struct Output
{
    std::vector<float> left, right;

    Output() : left (material().bass.left.size()), right (material().bass.right.size()) {}
};

// Runs any engine-like object over the whole material block by block.
template <typename Process> void runMaterial (Output& out, Process&& process)
{
    const auto& mix = material();
    const int length = mix.bass.size();

    for (int start = 0; start < length; start += kBlockSize)
    {
        const int n = std::min (kBlockSize, length - start);
        const float* in[] = { mix.bass.left.data() + start, mix.bass.right.data() + start };
        const float* side[] = { mix.kick.left.data() + start, mix.kick.right.data() + start };
        float* dst[] = { out.left.data() + start, out.right.data() + start };
        process (BlockIo { in, dst, 2, n, side, 2 });
    }
}

void runShipped (DuckingEngine& engine, Output& out)
{
    const auto settings = carveSettings();
    engine.prepare (kSampleRate, kBlockSize, false, false);
    runMaterial (out, [&] (const BlockIo& io) { engine.process (io, settings, nullptr); });
}

void runReference (Reference::ReferenceEngine& engine, Output& out)
{
    const auto settings = carveSettings();
    engine.prepare (kSampleRate, kBlockSize, false, false);
    runMaterial (out, [&] (const BlockIo& io) { engine.process (io, settings); });
}

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
}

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

void setAudioRate (benchmark::State& state)
{
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter (kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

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

// Both carves in the same iteration, so the ratio is not skewed by whatever
// else the machine was doing between two separate benchmarks.
template <Reference::CascadeDesign Design> void CarveComparison (benchmark::State& state)
{
    ScopedFlushDenormals flush;
    auto shipped = std::make_unique<DuckingEngine>();
    auto reference = std::make_unique<Reference::ReferenceEngine> (Design);
    Output shippedOut, referenceOut;
    double shippedCpu = 0.0, referenceCpu = 0.0;

    for (auto _ : state)
    {
        const double t0 = threadCpuSeconds();
        runReference (*reference, referenceOut);
        const double t1 = threadCpuSeconds();
        runShipped (*shipped, shippedOut);
        const double t2 = threadCpuSeconds();
        referenceCpu += t1 - t0;
        shippedCpu += t2 - t1;
        benchmark::DoNotOptimize (shippedOut.left.data());
        benchmark::DoNotOptimize (referenceOut.left.data());
    }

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
BENCHMARK_TEMPLATE (CarveComparison, Thudlantern::Reference::CascadeDesign::perFilter)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_TEMPLATE (CarveComparison, Thudlantern::Reference::CascadeDesign::perChannel)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
