// Cost of the live spectrum analysis per 10 ms of audio, split into the audio
// thread's share (storing samples) and the analyser thread's share (reading,
// filtering, decimating and one frame), measured on the same pieces the
// analyser thread runs, without the thread's 4 ms pacing.
#include "Analysis/Snapshot/KickSpectrum.h"
#include "Analysis/Spectrum/BassCoverShaper.h"
#include "Analysis/Spectrum/SampleHistory.h"
#include "Analysis/Spectrum/SpectrumPipeline.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace Thudlantern;

std::vector<float> tenMilliseconds (double sampleRate)
{
    std::vector<float> samples ((size_t) std::lround (sampleRate * 0.01));
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = 0.5f * (float) std::sin (2.0 * M_PI * 55.0 * (double) n / sampleRate) +
                     0.2f * (float) std::sin (2.0 * M_PI * 180.0 * (double) n / sampleRate);
    return samples;
}

constexpr int kDrainBlock = 256;

// Audio thread only: the history's stores for 10 ms of audio, pushed as the processor pushes a
// block. It runs with or without a display open.
void BM_PushPer10ms (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const auto audio = tenMilliseconds (rate);
    auto history = std::make_unique<SampleHistory>();
    history->prepare ((int) rate);

    for (auto _ : state)
    {
        history->push (audio.data(), (int) audio.size());
        benchmark::DoNotOptimize (history.get());
    }
}

// Audio thread plus analyser thread: store, read, filter and decimate 10 ms,
// and compute one frame, as the analyser does once per hop (10 ms of audio)
// while a display is open. The frame is computed every iteration rather than
// when the hop count says so.
void BM_LiveAnalysisPer10ms (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    const auto audio = tenMilliseconds (rate);
    auto history = std::make_unique<SampleHistory>();
    auto pipeline = std::make_unique<SpectrumPipeline>();
    auto frame = std::make_unique<LiveSpectrumFrame>();
    pipeline->prepare (rate);
    history->prepare ((int) rate);
    float block[kDrainBlock];
    auto pushAndDrain = [&]
    {
        history->push (audio.data(), (int) audio.size());
        for (int count; (count = history->read (block, kDrainBlock)) > 0;)
            pipeline->consume (block, count);
    };

    // Fill the window so every iteration does the steady-state work.
    for (int n = 0; n < 40; ++n)
        pushAndDrain();

    for (auto _ : state)
    {
        pushAndDrain();
        pipeline->computeFrame (*frame);
        benchmark::DoNotOptimize (frame->peak);
    }
}

// The frame computation alone (FFT, mapping, smoothing).
void BM_FrameComputation (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    auto pipeline = std::make_unique<SpectrumPipeline>();
    auto frame = std::make_unique<LiveSpectrumFrame>();
    pipeline->prepare (rate);
    const auto audio = tenMilliseconds (rate);
    for (int n = 0; n < 40; ++n)
        pipeline->consume (audio.data(), (int) audio.size());

    for (auto _ : state)
    {
        pipeline->computeFrame (*frame);
        benchmark::DoNotOptimize (frame->peak);
    }
}

// The bass analyser's extra work per frame.
void BM_BassCoverShaping (benchmark::State& state)
{
    auto pipeline = std::make_unique<SpectrumPipeline>();
    auto frame = std::make_unique<LiveSpectrumFrame>();
    auto cover = std::make_unique<BassCoverFrame>();
    pipeline->prepare (48000.0);
    const auto audio = tenMilliseconds (48000.0);
    for (int n = 0; n < 40; ++n)
        pipeline->consume (audio.data(), (int) audio.size());
    pipeline->computeFrame (*frame);
    BassCoverShaper shaper;

    for (auto _ : state)
    {
        shaper.shape (*frame, *cover);
        benchmark::DoNotOptimize (cover->display[100]);
    }
}

// The worker's analysis of one captured kick (0.3 s at 48 kHz), which runs after every kick the
// calibrator catches whether or not a window is open.
void BM_KickSnapshot (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    std::vector<float> kick ((size_t) (0.3 * rate));
    for (size_t n = 0; n < kick.size(); ++n)
        kick[n] = (float) (std::exp (-(double) n / (0.08 * rate)) * std::sin (2.0 * M_PI * 50.0 * (double) n / rate));
    KickSpectrumAnalyser analyser;
    for (auto _ : state)
    {
        const auto frame = analyser.compute (kick.data(), (int) kick.size(), rate);
        benchmark::DoNotOptimize (frame.bins[100]);
    }
}
} // namespace

BENCHMARK (BM_PushPer10ms)->Arg (44100)->Arg (48000)->Arg (96000);
BENCHMARK (BM_LiveAnalysisPer10ms)->Arg (44100)->Arg (48000)->Arg (96000);
BENCHMARK (BM_FrameComputation)->Arg (48000);
BENCHMARK (BM_BassCoverShaping);
BENCHMARK (BM_KickSnapshot)->Unit (benchmark::kMicrosecond);
