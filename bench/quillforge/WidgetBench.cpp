// Cost of the knob's pointer groove and of the panel, against the literal groove render in the
// same run.
//
// GrooveComparison/<case> (both renders in the same iterations):
//   literal_ms, shipped_ms  mean time of one render (a cache miss)
//   speedup                 literal / shipped
//   max_channel_diff        largest difference of any channel of any pixel, out of 255
// Cases: 0 = a 230-unit knob at window scale 1 on a 1x screen, 1 = the same on a 2x screen,
//        2 = the same knob in the largest window (scale 3) on a 2x screen.
//
// CachedKnobRepaint/<density>: a whole knob painted again at an unchanged value (groove from the
//   cache); ratio_to_literal = paint time / literal groove render of the same knob.
// PanelFirstDraw/<width>: a new panel's first draw at that window width on a 1x screen (871: the
//   picture as it is; 697: the 0.8 window, one full-quality rescale); ratio_to_literal as above.
//
// GradientFillComparison/<case>: a display-sized area under a curve (695 x 360 logical pixels on a
//   2x screen) filled with a gradient by the framework's fillPath and by Quillforge::FastFill,
//   alternately in the same iterations. Cases: 0 = a vertical gradient of eight stops (the kick's
//   glow), 1 = a horizontal one with hard steps (the bass area).
//   framework_ms, fast_ms, speedup = framework / fast, and differing_pixels between the two results.

#include "LiteralGroove.h"

#include "Quillforge/Kit/Graphics/FastFill.h"
#include "Quillforge/Kit/Knob/KnobSlider.h"
#include "Quillforge/Kit/Panel/RenderedPanel.h"
#include "QuillforgeData.h"
#include "ThudlanternData.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
using Quillforge::KnobLookAndFeel;

double cpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

struct GrooveCase
{
    float R, u, k;
};

// A 230-unit knob face: the look-and-feel's d is 230 * window scale; R = 0.33 d, u = d / 92.
GrooveCase grooveCase (int index)
{
    const float windowScale = index == 2 ? 3.0f : 1.0f;
    const float d = 230.0f * windowScale;
    return { 0.33f * d, d / 92.0f, index == 0 ? 1.0f : 2.0f };
}

const juce::Point<float> light { 0.5871069f, -0.8095095f };

void GrooveComparison (benchmark::State& state)
{
    const auto c = grooveCase ((int) state.range (0));
    double literalCpu = 0, shippedCpu = 0;
    int worst = 0;
    float angle = -2.5f;
    for (auto _ : state)
    {
        angle += 0.013f; // a new angle each time: every render is a cache miss
        const double t0 = cpuSeconds();
        const auto literal = LiteralGroove::render (0.0f, 0.5f, c.R, angle, c.u, c.k, light);
        const double t1 = cpuSeconds();
        const auto shipped = KnobLookAndFeel::renderGroove (0.0f, 0.5f, c.R, angle, c.u, c.k, light);
        const double t2 = cpuSeconds();
        literalCpu += t1 - t0;
        shippedCpu += t2 - t1;
        worst = std::max ({ worst, LiteralGroove::maxChannelDifference (literal.dropImage, shipped.dropImage),
                            LiteralGroove::maxChannelDifference (literal.innerImage, shipped.innerImage) });
    }
    const auto n = (double) state.iterations();
    state.counters["literal_ms"] = 1000.0 * literalCpu / n;
    state.counters["shipped_ms"] = 1000.0 * shippedCpu / n;
    state.counters["speedup"] = literalCpu / shippedCpu;
    state.counters["max_channel_diff"] = worst;
}

void setUpCaps (KnobLookAndFeel& lnf)
{
    lnf.addCapSources (230, Quillforge::KnobCapF2Assets::embeddedSizes());
    lnf.setLightDirection (0.5871f, -0.8095f);
    lnf.setPointerStyle (1);
}

double literalGrooveSeconds (const GrooveCase& c)
{
    const double t0 = cpuSeconds();
    const auto e = LiteralGroove::render (0.0f, 0.0f, c.R, 0.4f, c.u, c.k, light);
    benchmark::DoNotOptimize (e.dropImage.getWidth());
    return cpuSeconds() - t0;
}

void CachedKnobRepaint (benchmark::State& state)
{
    const float density = (float) state.range (0);
    KnobLookAndFeel lnf (juce::Colour (0xffaa9b87));
    setUpCaps (lnf);
    Quillforge::KnobSlider knob;
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setLookAndFeel (&lnf);
    knob.style.capDesignDiameter = 230;
    knob.setRange (0.0, 40.0);
    knob.setValue (14.5, juce::dontSendNotification);
    knob.setSize (230, 230);
    juce::Image target (juce::Image::ARGB, juce::roundToInt (230 * density), juce::roundToInt (230 * density), true);
    auto paintOnce = [&]
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (density));
        knob.paintEntireComponent (g, false);
    };
    paintOnce(); // fills the cache and decodes the cap

    double paintCpu = 0, literalCpu = 0;
    const GrooveCase c { 0.33f * 230.0f, 230.0f / 92.0f, density };
    for (auto _ : state)
    {
        const double t0 = cpuSeconds();
        paintOnce();
        paintCpu += cpuSeconds() - t0;
        literalCpu += literalGrooveSeconds (c);
    }
    state.counters["paint_ms"] = 1000.0 * paintCpu / (double) state.iterations();
    state.counters["literal_ms"] = 1000.0 * literalCpu / (double) state.iterations();
    state.counters["ratio_to_literal"] = paintCpu / literalCpu;
    knob.setLookAndFeel (nullptr);
}

void PanelFirstDraw (benchmark::State& state)
{
    const int width = (int) state.range (0);
    const int height = juce::roundToInt ((float) width * 1169.0f / 871.0f);
    const auto one = juce::ImageFileFormat::loadFrom (ThudlanternData::paneel_1x_png, (size_t) ThudlanternData::paneel_1x_pngSize);
    const auto two = juce::ImageFileFormat::loadFrom (ThudlanternData::paneel_2x_png, (size_t) ThudlanternData::paneel_2x_pngSize);
    juce::Image target (juce::Image::RGB, width, height, false);
    double drawCpu = 0, literalCpu = 0;
    const GrooveCase c { 0.33f * 230.0f, 230.0f / 92.0f, 1.0f };
    for (auto _ : state)
    {
        Quillforge::RenderedPanel panel;
        panel.start (
            871, 1169, [&] { return one; }, [&] { return two; }, nullptr);
        juce::Graphics g (target);
        const double t0 = cpuSeconds();
        panel.draw (g, { 0, 0, width, height }, { width, height });
        drawCpu += cpuSeconds() - t0;
        literalCpu += literalGrooveSeconds (c);
    }
    state.counters["draw_ms"] = 1000.0 * drawCpu / (double) state.iterations();
    state.counters["literal_ms"] = 1000.0 * literalCpu / (double) state.iterations();
    state.counters["ratio_to_literal"] = drawCpu / literalCpu;
}

void GradientFillComparison (benchmark::State& state)
{
    const float w = 695, h = 360, k = 2;
    juce::Path area;
    area.startNewSubPath (-6, h);
    for (float x = -6; x <= w + 6; x += 6)
        area.lineTo (x, h * 0.45f + 90.0f * std::sin (x * 0.021f) + 25.0f * std::sin (x * 0.11f));
    area.lineTo (w + 6, h);
    area.closeSubPath();

    juce::ColourGradient gradient;
    const juce::Colour c (0xffd98c5f);
    if (state.range (0) == 0)
    {
        gradient = juce::ColourGradient (c.withAlpha (0.7f), 0, 16, c.withAlpha (0.05f), 0, h, false);
        for (int i = 1; i < 7; ++i)
            gradient.addColour (i / 7.0, c.withAlpha (0.7f - 0.09f * (float) i));
    }
    else
    {
        gradient = juce::ColourGradient (c.withAlpha (0.28f), 0, 0, c.withAlpha (0.28f), w, 0, false);
        gradient.addColour (0.1, c.withAlpha (0.28f));
        gradient.addColour (0.1001, c.withAlpha (0.7f));
    }

    const auto toPixels = juce::AffineTransform::scale (k);
    const juce::Rectangle<int> clip (0, 0, (int) (w * k), (int) (h * k));
    juce::Image framework (juce::Image::RGB, clip.getWidth(), clip.getHeight(), true, juce::SoftwareImageType());
    auto fast = framework.createCopy();
    Quillforge::FastFill fill;
    double frameworkCpu = 0, fastCpu = 0;
    for (auto _ : state)
    {
        double t0 = cpuSeconds();
        {
            juce::Graphics g (framework);
            g.addTransform (toPixels);
            g.setGradientFill (gradient);
            g.fillPath (area);
        }
        frameworkCpu += cpuSeconds() - t0;
        t0 = cpuSeconds();
        fill.fill (fast, clip, area, toPixels, gradient);
        fastCpu += cpuSeconds() - t0;
    }
    int differing = 0;
    for (int y = 0; y < clip.getHeight(); ++y)
        for (int x = 0; x < clip.getWidth(); ++x)
            differing += framework.getPixelAt (x, y) != fast.getPixelAt (x, y) ? 1 : 0;
    state.counters["framework_ms"] = 1000.0 * frameworkCpu / (double) state.iterations();
    state.counters["fast_ms"] = 1000.0 * fastCpu / (double) state.iterations();
    state.counters["speedup"] = frameworkCpu / fastCpu;
    state.counters["differing_pixels"] = differing;
}
} // namespace

BENCHMARK (GrooveComparison)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (CachedKnobRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (PanelFirstDraw)->Arg (871)->Arg (697)->Unit (benchmark::kMillisecond);
BENCHMARK (GradientFillComparison)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
