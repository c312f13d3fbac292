// Frames of the curve display and the top row together (update and paint, software rendering)
// during a running render, at window scale 1 on a 1x screen, scale 2, and scale 1 on a 2x screen.
// The reference in the same run draws every frame from scratch (no cached grid or status fit);
// the p95_ms counter is the 95th percentile of 600 frames in milliseconds of wall time, cpu_p95_ms
// the same in CPU time of the painting thread (steadier on a busy machine).
#include "Editor/Curve/CurveDisplay.h"
#include "Editor/TopRow/DisplayTopRow.h"
#include "RunningRender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
using namespace Thudlantern;

void runFrames (benchmark::State& state, float scale, float density, bool fromScratch)
{
    Bench::RunningRender render;
    auto& processor = render.processor;

    VBlankDispatcher blanks ([] { return 0.0; });
    FramePacer pacer;
    DisplayTopRow row (processor, &blanks, &pacer);
    CurveDisplay curve (processor, &blanks, &pacer);
    row.setBounds (0, 0, juce::roundToInt (735 * scale), juce::roundToInt (38 * scale));
    row.setScale (scale);
    curve.setBounds (0, 0, juce::roundToInt (695 * scale), juce::roundToInt (365 * scale));
    curve.setScale (scale);
    juce::Image canvas (juce::Image::ARGB, juce::roundToInt (735 * scale * density), juce::roundToInt (420 * scale * density), true);

    std::vector<double> ms, cpu;
    double t = 0;
    for (auto _ : state)
    {
        ms.clear();
        cpu.clear();
        for (int frame = 0; frame < 600; ++frame)
        {
            state.PauseTiming();
            render.frame();
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = Bench::threadCpuMs();
            if (fromScratch)
                curve.invalidateCaches();
            blanks.blankAt (t += 1.0 / 60.0);
            juce::Graphics g (canvas);
            g.addTransform (juce::AffineTransform::scale (density));
            row.paintEntireComponent (g, true);
            g.setOrigin ({ 0, juce::roundToInt (40 * scale) });
            curve.paintEntireComponent (g, true);
            ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
            cpu.push_back (Bench::threadCpuMs() - cpuStart);
        }
    }
    state.counters["p95_ms"] = Bench::percentile95 (ms);
    state.counters["cpu_p95_ms"] = Bench::percentile95 (cpu);
}

void BM_DisplaysScale1 (benchmark::State& s) { runFrames (s, 1.0f, 1.0f, false); }
void BM_DisplaysScale1_FromScratch (benchmark::State& s) { runFrames (s, 1.0f, 1.0f, true); }
void BM_DisplaysScale2 (benchmark::State& s) { runFrames (s, 2.0f, 1.0f, false); }
void BM_DisplaysScale2_FromScratch (benchmark::State& s) { runFrames (s, 2.0f, 1.0f, true); }
void BM_DisplaysScale1Density2 (benchmark::State& s) { runFrames (s, 1.0f, 2.0f, false); }
void BM_DisplaysScale1Density2_FromScratch (benchmark::State& s) { runFrames (s, 1.0f, 2.0f, true); }
BENCHMARK (BM_DisplaysScale1)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplaysScale1_FromScratch)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplaysScale2)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplaysScale2_FromScratch)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplaysScale1Density2)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_DisplaysScale1Density2_FromScratch)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
