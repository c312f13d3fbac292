// The plug-in window while audio runs (software rendering), at window scale 1 and 2. A frame is
// the displays' update for one vertical blank plus the window's paint of what they asked to
// repaint (the window's peer paints no more); a whole-window frame paints everything, as after a
// resize or when the host uncovers the window. The reference in the same run paints only the panel
// picture at the window's size, the floor any full repaint pays. A resize step (a new size, its
// layout pass and a full paint) is measured against what the user sees during a corner drag
// instead: the still picture stretched to the new size.
// Counters: p95_ms over 600 frames after a second of warm-up, ref_p95_ms, and ratio = p95_ms /
// ref_p95_ms (wall time), and cpu_p95_ms and cpu_ref_p95_ms, the same in CPU time of the painting
// thread. Frames also report live_areas_cpu_p95_ms, the displays' whole areas painted every frame
// (what a frame cost before the displays said what changed). Whole-window frames also report
// fresh_cpu_p95_ms, the same frames with every kept picture drawn afresh and the curve display
// drawn straight into the window instead of on its canvas, and max_pixel_difference, the largest
// channel difference (of 255) between a window painted the kept way and one drawn afresh. Frames
// at the fractional densities of Windows laptops (1.25, 1.5, 1.75) are measured against frames at
// density 2 in the same run (ref_p95_ms), and should cost no more (ratio at most 1).
#include "Editor/ThudlanternEditor.h"
#include "RunningRender.h"
#include "support/WindowPainting.h"
#include "ThudlanternData.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace Thudlantern;
using Testing::askedToRepaint;
using Testing::largestChannelDifference;
using Testing::paintAreas;
using Testing::paintWhole;

constexpr int kFrames = 600;
// Frames stepped and painted before the measured ones: the first second after a window opens
// (colours fading in, the first detection, caches filling) is not what a running window costs.
constexpr int kWarmUpFrames = 60;

struct P95
{
    double wall = 0, cpu = 0;
};

template <typename Step> P95 p95Of (Bench::RunningRender& render, Step&& step)
{
    std::vector<double> ms, cpu;
    for (int frame = 0; frame < kWarmUpFrames + kFrames; ++frame)
    {
        render.frame();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = Bench::threadCpuMs();
        step (frame);
        if (frame < kWarmUpFrames)
            continue;
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        cpu.push_back (Bench::threadCpuMs() - cpuStart);
    }
    return { Bench::percentile95 (std::move (ms)), Bench::percentile95 (std::move (cpu)) };
}

// The panel alone, drawn the way the window draws it.
struct PanelOnly : juce::Component
{
    PanelOnly()
    {
        const auto decode = [] (const void* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); };
        panel.start (
            871, 1169, [=] { return decode (ThudlanternData::paneel_1x_png, ThudlanternData::paneel_1x_pngSize); },
            [=] { return decode (ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize); }, this);
        setOpaque (true);
    }
    void paint (juce::Graphics& g) override { panel.draw (g, g.getClipBounds(), { getWidth(), getHeight() }); }
    Quillforge::RenderedPanel panel;
};

// The live displays' whole areas, panel underneath included. Knobs and toggles repaint only when
// they move.
juce::RectangleList<int> liveAreas (ThudlanternEditor& editor)
{
    juce::RectangleList<int> live;
    live.add (editor.getCurveDisplay().getBounds());
    live.add (editor.getStatusRow().getBounds());
    return live;
}

void report (benchmark::State& state, P95 p95, P95 reference)
{
    state.counters["p95_ms"] = p95.wall;
    state.counters["ref_p95_ms"] = reference.wall;
    state.counters["ratio"] = reference.wall > 0 ? p95.wall / reference.wall : 0.0;
    state.counters["cpu_p95_ms"] = p95.cpu;
    state.counters["cpu_ref_p95_ms"] = reference.cpu;
}

void frames (benchmark::State& state, float scale, bool wholeWindow)
{
    Bench::RunningRender render;
    ThudlanternEditor editor (render.processor, { juce::File(), {}, false });
    editor.setSize (juce::roundToInt (871 * scale), juce::roundToInt (1169 * scale));
    PanelOnly panel;
    panel.setSize (editor.getWidth(), editor.getHeight());
    juce::Image canvas (juce::Image::RGB, editor.getWidth(), editor.getHeight(), false);

    P95 p95, reference, other;
    double t = 0;
    const auto step = [&] (int frame)
    {
        editor.blanks().blankAt (t += 1.0 / 60.0);
        if (frame % 3 == 0) // the 20 Hz timer
            editor.timerCallback();
    };
    int difference = -1;
    for (auto _ : state)
    {
        if (wholeWindow)
        {
            p95 = p95Of (render,
                         [&] (int frame)
                         {
                             step (frame);
                             paintWhole (editor, canvas);
                         });
            editor.setKeptPictures (false);
            other = p95Of (render,
                           [&] (int frame)
                           {
                               step (frame);
                               paintWhole (editor, canvas);
                           });
            // The same moment painted both ways.
            const auto fresh = canvas.createCopy();
            editor.setKeptPictures (true);
            paintWhole (editor, canvas); // fills the kept pictures
            paintWhole (editor, canvas);
            difference = largestChannelDifference (canvas, fresh);
        }
        else
        {
            p95 = p95Of (render,
                         [&] (int frame)
                         {
                             step (frame);
                             paintAreas (editor, canvas, askedToRepaint (editor));
                         });
            other = p95Of (render,
                           [&] (int frame)
                           {
                               step (frame);
                               paintAreas (editor, canvas, liveAreas (editor));
                           });
        }
        reference = p95Of (render, [&] (int) { paintWhole (panel, canvas); });
    }
    report (state, p95, reference);
    if (wholeWindow)
    {
        state.counters["fresh_cpu_p95_ms"] = other.cpu;
        state.counters["max_pixel_difference"] = difference;
    }
    else
        state.counters["live_areas_cpu_p95_ms"] = other.cpu;
}

// Frames of the window at scale 1 on a screen of `density` pixels per logical pixel (what a
// Windows laptop at 125, 150 or 175 % runs), against the same frames on a 2x screen in the same
// run: a fractional density paints fewer pixels than 2x, so its frames should cost no more.
void densityFrames (benchmark::State& state, float density)
{
    Bench::RunningRender render;
    ThudlanternEditor editor (render.processor, { juce::File(), {}, false });
    editor.setSize (871, 1169);
    auto picture = Testing::windowPicture (editor, density), atTwo = Testing::windowPicture (editor, 2.0f);

    P95 p95, reference;
    double t = 0;
    const auto paintFrame = [&] (int frame, juce::Image& target, float k)
    {
        editor.blanks().blankAt (t += 1.0 / 60.0);
        if (frame % 3 == 0) // the 20 Hz timer
            editor.timerCallback();
        paintAreas (editor, target, askedToRepaint (editor), k);
    };
    for (auto _ : state)
    {
        paintWhole (editor, picture, density);
        p95 = p95Of (render, [&] (int frame) { paintFrame (frame, picture, density); });
        paintWhole (editor, atTwo, 2.0f);
        reference = p95Of (render, [&] (int frame) { paintFrame (frame, atTwo, 2.0f); });
    }
    report (state, p95, reference);
}

void resizeSteps (benchmark::State& state)
{
    Bench::RunningRender render;
    ThudlanternEditor editor (render.processor, { juce::File(), {}, false });
    editor.setSize (871, 1169);
    const auto still = editor.createComponentSnapshot (editor.getLocalBounds());
    juce::Image canvas (juce::Image::RGB, 1100, 1477, false);

    P95 p95, reference;
    const auto widthAt = [] (int frame) { return 871 + (frame % 40) * 5; }; // a slow drag, 5 px per step
    for (auto _ : state)
    {
        p95 = p95Of (render,
                     [&] (int frame)
                     {
                         const int w = widthAt (frame);
                         editor.setSize (w, juce::roundToInt (w * 1169.0 / 871.0));
                         paintWhole (editor, canvas);
                     });
        reference = p95Of (render,
                           [&] (int frame)
                           {
                               const int w = widthAt (frame);
                               juce::Graphics g (canvas);
                               g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
                               g.drawImage (still, juce::Rectangle<float> (0, 0, (float) w, w * 1169.0f / 871.0f),
                                            juce::RectanglePlacement::stretchToFit);
                           });
    }
    report (state, p95, reference);
}

void BM_WindowFrameScale1 (benchmark::State& s) { frames (s, 1.0f, false); }
void BM_WindowFrameScale2 (benchmark::State& s) { frames (s, 2.0f, false); }
void BM_WholeWindowScale1 (benchmark::State& s) { frames (s, 1.0f, true); }
void BM_WholeWindowScale2 (benchmark::State& s) { frames (s, 2.0f, true); }
void BM_WindowFrameDensity125 (benchmark::State& s) { densityFrames (s, 1.25f); }
void BM_WindowFrameDensity150 (benchmark::State& s) { densityFrames (s, 1.5f); }
void BM_WindowFrameDensity175 (benchmark::State& s) { densityFrames (s, 1.75f); }
void BM_WindowResizeStep (benchmark::State& s) { resizeSteps (s); }
BENCHMARK (BM_WindowFrameScale1)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowFrameScale2)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WholeWindowScale1)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WholeWindowScale2)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowFrameDensity125)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowFrameDensity150)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowFrameDensity175)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WindowResizeStep)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
