/*
 * Draws one picture of a finished render into an image: a heading, a panel of carve depth over
 * time and a panel of the bass spectrum before and after. drawRenderPlot lays out the page in
 * logical pixels and one scale transform maps it to image pixels. Both panels call drawPanel first
 * for the frame, title and legend, then draw grid, data and markers into the rectangles it
 * returns, later strokes covering earlier ones. The spectrum goes from samples to averaged FFT
 * power, to smoothed power at log-spaced frequencies, to decibels against the loudest point before
 * the carve, and then to paths.
 */
#include "render/RenderPlot.h"

#include "Quillforge/Kit/Fonts/CoreFontCache.h"
#include "Quillforge/Kit/Style/Palette.h"

#include <juce_dsp/juce_dsp.h>

namespace Thudlantern::Render
{
namespace
{
// The curve display's colours, so the picture reads like the plug-in's own screen.
const juce::Colour kPanelTop (0xff231d19);
const juce::Colour kPanelBottom (0xff1c1714);
const juce::Colour kScreen (0xff141414);
const juce::Colour kScreenRim (0xff262626);
const juce::Colour kGrid (0xff2e2a27);
const juce::Colour kShadow (0xff0b0a09);
const juce::Colour kKick (0xffd98c5f);
const juce::Colour kBassFill (0xff24448a);
const juce::Colour kBassLine (0xff7d9ad6);
const juce::Colour kReference (0xffd1c7bd);
// Bound by reference, so the colour is read when something is drawn rather than copied while
// globals are being initialised.
const juce::Colour& kInk = Quillforge::Palette::ink;

// spectraOf and the spectrum panel's xAt share these limits, which keeps curve points and grid
// lines on the same log axis.
constexpr double kLowHz = 20.0, kHighHz = 1000.0;
// The bottom edge of the spectrum plot; quieter levels are drawn on that edge, not below it.
constexpr float kFloorDb = -60.0f;
constexpr int kFftOrder = 14; // 2.9 Hz bins at 48 kHz: fine enough to resolve 20 Hz

// Average power per FFT bin of the channels' mean, Hann-windowed frames with half overlap.
std::vector<double> averagePower (const juce::AudioBuffer<float>& buffer)
{
    // Frames start every 8192 samples and must fit whole, apart from the first. With 20000 samples
    // the frame at 0 is used, the next would end at 24576, so the loop stops after one.
    constexpr int size = 1 << kFftOrder;
    juce::dsp::FFT fft (kFftOrder);
    // The window is not normalised: its gain is the same in both spectra and cancels when levels
    // are taken relative to a shared reference.
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    // Twice the FFT size, because JUCE's frequency-only transform works in place and needs the
    // extra room.
    std::vector<float> frame (2 * size);
    std::vector<double> power (size / 2 + 1, 0.0);
    const int length = buffer.getNumSamples();
    // The lower limit of 1 avoids a division by zero for a buffer without channels.
    const float perChannel = 1.0f / (float) juce::jmax (1, buffer.getNumChannels());
    int frames = 0;

    // A file shorter than one frame is zero-padded into a single frame.
    for (int start = 0; start == 0 || start + size <= length; start += size / 2)
    {
        // The last transform left its magnitudes in here, and a short file relies on the zeros
        // after its end.
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < juce::jmin (size, length - start); ++i)
                frame[(size_t) i] += buffer.getSample (ch, start + i) * perChannel;
        window.multiplyWithWindowingTable (frame.data(), size);
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        // Squared magnitudes are added, not the magnitudes themselves or complex values, so phase
        // differences between frames cannot cancel anything.
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += (double) frame[k] * (double) frame[k];
        ++frames;
    }

    // The loop above runs at least once, even for an empty buffer, so `frames` is never zero here.
    for (auto& p : power)
        p /= frames;
    return power;
}

// Power averaged over a twelfth of an octave around each frequency: single bins are too ragged to
// read on a log axis. The bins are interpolated, so that low notes, where the window spans only a
// bin or two, do not come out as steps.
double smoothedPower (const std::vector<double>& power, double binHz, double hz)
{
    constexpr int samples = 16;
    const auto at = [&power] (double bin)
    {
        // Frequencies beyond the last bin are held at it. `k` stops one short of the end so that
        // `k + 1` stays valid; at the very last bin the fraction is then 1.
        const double b = juce::jlimit (0.0, (double) power.size() - 1.0, bin);
        const auto k = juce::jmin ((size_t) b, power.size() - 2);
        return power[k] + (power[k + 1] - power[k]) * (b - (double) k);
    };
    // Half of the twelfth on either side, in fractional bins. For 100 Hz at 48 kHz this is about
    // 33.2 to 35.1, only two bins wide.
    const double lo = hz * std::pow (2.0, -1.0 / 24.0) / binHz, hi = hz * std::pow (2.0, 1.0 / 24.0) / binHz;
    double sum = 0.0;
    // Samples the middles of 16 equal slices, so neither edge of the band is counted more than the
    // rest.
    for (int i = 0; i < samples; ++i)
        sum += at (lo + (hi - lo) * (i + 0.5) / samples);
    return sum / samples;
}

// Both vectors have the same length, and equal indices mean the same frequency.
struct Spectra
{
    std::vector<float> beforeDb, afterDb; // at `points` log-spaced frequencies, 0 dB = loudest before
};

// Both curves are measured against the loudest point of `before`, so the gap between them is the
// change in level. `after` may therefore rise above 0 dB. `points` must be at least 2, since the
// spacing divides by `points - 1`.
Spectra spectraOf (const PlotInput& input, int points)
{
    const auto before = averagePower (input.before);
    const auto after = averagePower (input.after);
    const double binHz = input.sampleRate / (double) (1 << kFftOrder);
    Spectra s;
    std::vector<double> b, a;
    for (int i = 0; i < points; ++i)
    {
        // Equal ratios between neighbours: the first point is 20 Hz, the last 1000 Hz and the one
        // halfway about 141 Hz.
        const double hz = kLowHz * std::pow (kHighHz / kLowHz, (double) i / (points - 1));
        b.push_back (smoothedPower (before, binHz, hz));
        a.push_back (smoothedPower (after, binHz, hz));
    }
    // The tiny lower limit keeps the division in toDb defined when the input bass is silent.
    const double reference = juce::jmax (1.0e-20, *std::max_element (b.begin(), b.end()));
    // The added 1e-20 keeps the logarithm finite at zero power: that gives -200 dB, which is then
    // raised to -66. A quarter of the reference power gives about -6 dB.
    const auto toDb = [reference] (double p)
    { return juce::jmax (kFloorDb - 6.0f, (float) (10.0 * std::log10 (p / reference + 1.0e-20))); };
    for (int i = 0; i < points; ++i)
    {
        s.beforeDb.push_back (toDb (b[(size_t) i]));
        s.afterDb.push_back (toDb (a[(size_t) i]));
    }
    return s;
}

// 1000 becomes "1k" and 1500 "1.5k"; lower values are rounded to whole hertz.
juce::String hzText (double hz)
{
    return hz >= 1000.0 ? juce::String (hz / 1000.0, std::fmod (hz, 1000.0) == 0.0 ? 0 : 1) + "k" : juce::String (juce::roundToInt (hz));
}

void drawScreen (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The shadow goes first and sits 1.5 pixels lower, so only a thin lip shows once the screen
    // covers it.
    g.setColour (kShadow);
    g.fillRoundedRectangle (area.translated (0.0f, 1.5f), 8.0f);
    g.setColour (kScreen);
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (kScreenRim);
    // Moved in by half the line width, so the whole rim lies inside `area`.
    g.drawRoundedRectangle (area.reduced (0.5f), 8.0f, 1.0f);
}

// `area` is a copy, so cutting the title's strip from it leaves the caller's header whole for the
// legend.
void drawTitle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
{
    g.setColour (kInk);
    g.setFont (Quillforge::boldTextFont (15.0f));
    g.drawText (title, area.removeFromTop (22.0f), juce::Justification::centredLeft);
}

// Swatches and names in a row at the right end of `row`; each entry's painter fills its swatch.
struct LegendEntry
{
    juce::String name;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> swatch;
};

void markerSwatch (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (kKick);
    g.fillRect (r.withSizeKeepingCentre (2.0f, r.getHeight() + 4.0f));
}

// Works from the right edge inwards, cutting each piece off `row`, and walks the entries backwards
// so that they still read left to right in the order given.
void drawLegend (juce::Graphics& g, juce::Rectangle<float> row, const std::vector<LegendEntry>& entries)
{
    const auto font = Quillforge::mediumTextFont (12.5f);
    g.setFont (font);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        const float textWidth = (float) font.getStringWidth (it->name) + 2.0f;
        // Set again for each entry, because the swatch painter of the one before changed the
        // colour.
        g.setColour (kInk);
        g.drawText (it->name, row.removeFromRight (textWidth), juce::Justification::centredLeft);
        row.removeFromRight (6.0f);
        it->swatch (g, row.removeFromRight (22.0f).withSizeKeepingCentre (22.0f, 10.0f));
        row.removeFromRight (18.0f);
    }
}

void drawAxisLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification where)
{
    g.setColour (kInk.withAlpha (0.8f));
    g.setFont (Quillforge::lightTextFont (11.5f));
    g.drawText (text, area, where);
}

// A grid line across the plot at x, its label centred below it (kept inside the labels' row).
void verticalGridLine (juce::Graphics& g, juce::Rectangle<float> plot, juce::Rectangle<float> labels, float x, const juce::String& text)
{
    g.setColour (kGrid);
    g.drawVerticalLine (juce::roundToInt (x), plot.getY(), plot.getBottom());
    // The label may overhang the strip by 12 pixels on the right. At the plot's right edge a
    // centred box would reach 30 pixels past it, so it moves 18 to the left.
    const auto box = juce::Rectangle<float> (x - 30.0f, labels.getY(), 60.0f, labels.getHeight());
    drawAxisLabel (g, text, box.constrainedWithin (labels.withTrimmedRight (-12.0f)), juce::Justification::centred);
}

// A grid line across the plot at y, its label right-aligned to its left.
void horizontalGridLine (juce::Graphics& g, juce::Rectangle<float> plot, juce::Rectangle<float> labels, float y, const juce::String& text)
{
    g.setColour (kGrid);
    g.drawHorizontalLine (juce::roundToInt (y), plot.getX(), plot.getRight());
    // A box 16 high starting 8 above the line centres the text on it.
    drawAxisLabel (g, text, labels.withY (y - 8.0f).withHeight (16.0f).withTrimmedRight (8.0f), juce::Justification::centredRight);
}

// The dark stroke is one pixel wider on each side and must be drawn first, or it would hide the
// coloured one.
void strokeWithShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    g.setColour (kShadow);
    g.strokePath (path, juce::PathStrokeType (width + 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A screen with a title and a legend in its top row; gives the plot and its label strips.
struct PanelAreas
{
    juce::Rectangle<float> plot, xLabels, yLabels;
};

// Cuts the panel up from the outside in; whatever the header and label strips leave becomes the
// plot.
PanelAreas drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, const std::vector<LegendEntry>& legend)
{
    drawScreen (g, area);
    auto inner = area.reduced (16.0f, 12.0f);
    auto header = inner.removeFromTop (24.0f);
    drawTitle (g, header, title);
    drawLegend (g, header, legend);
    inner.removeFromTop (6.0f);
    PanelAreas areas;
    // Taken before the y labels, so this strip also runs beneath them. That gives the first x
    // label room to stay centred on the plot's left edge.
    areas.xLabels = inner.removeFromBottom (18.0f);
    areas.yLabels = inner.removeFromLeft (52.0f);
    areas.plot = inner;
    return areas;
}

// Plots time to the right and carve depth downwards, with 0 dB at the top edge. Each block adds
// one point, placed at the block's middle.
void drawDuckPanel (juce::Graphics& g, juce::Rectangle<float> area, const PlotInput& input)
{
    const auto areas = drawPanel (g, area, "Carve over time",
                                  { { "kick hit", markerSwatch },
                                    { "carve depth (duck x depth)", [] (juce::Graphics& gg, juce::Rectangle<float> r)
                                      {
                                          gg.setColour (kInk.withAlpha (0.35f));
                                          gg.fillRect (r);
                                          gg.setColour (kInk);
                                          gg.fillRect (r.removeFromBottom (2.0f));
                                      } } });
    const auto plot = areas.plot, xLabels = areas.xLabels, yLabels = areas.yLabels;

    const auto& duck = input.stats.duckPerBlock;
    // 512 samples at 48 kHz make about 10.7 ms.
    const double blockSeconds = input.blockSize / input.sampleRate;
    // At least one block long, so that xAt has a divisor when no block was recorded. The depth
    // below has a lower limit for the same reason.
    const double seconds = juce::jmax (blockSeconds, duck.size() * blockSeconds);
    const float depth = juce::jmax (1.0f, input.depthDb);
    const auto xAt = [&] (double t) { return plot.getX() + (float) (t / seconds) * plot.getWidth(); };
    const auto yAt = [&] (float db) { return plot.getY() + db / depth * plot.getHeight(); };

    // Grid: every 3 dB down to the depth, and a time step that gives about eight lines.
    const double steps[] = { 0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600 };
    double step = steps[0];
    // Keeps the largest step that still fits five times. For 60 s, 10 s fits six times and 15 s
    // only four, so 10 s wins. Under half a second the first step stays.
    for (const double s : steps)
        if (seconds / s >= 5.0)
            step = s;
    // The small margin keeps the line at the right edge when repeated adding lands just past the
    // end.
    for (double t = 0.0; t <= seconds + 1.0e-9; t += step)
        verticalGridLine (g, plot, xLabels, xAt (t), juce::String (t, step < 1.0 ? 2 : 0) + " s");
    // Above 24 dB the lines are 6 dB apart, which keeps the labels from crowding. Depth counts
    // upwards here, so the minus sign is added to the text.
    for (float db = 0.0f; db <= depth + 1.0e-3f; db += depth > 24.0f ? 6.0f : 3.0f)
        horizontalGridLine (g, plot, yLabels, yAt (db), (db > 0.0f ? "-" : "") + juce::String (db, 0) + " dB");

    // Hits come before the curve, which is then drawn over them. A hit is marked at the start of
    // its block.
    for (const int block : input.stats.kickHitBlocks)
    {
        const float x = xAt (block * blockSeconds);
        g.setColour (kKick.withAlpha (0.55f));
        g.drawLine (x, plot.getY(), x, plot.getBottom(), 1.2f);
        juce::Path marker;
        marker.addTriangle (x - 4.0f, plot.getBottom(), x + 4.0f, plot.getBottom(), x, plot.getBottom() - 7.0f);
        g.setColour (kKick);
        g.fillPath (marker);
    }

    // Without blocks the grid remains as drawn, and there is no first point to start a path from.
    if (duck.empty())
        return;
    juce::Path line, area0;
    // The filled shape leaves from the 0 dB edge and returns to it, so it covers what lies between
    // no carve and the curve; `line` stays open for the stroke.
    area0.startNewSubPath (xAt (0.0), plot.getY());
    for (size_t i = 0; i < duck.size(); ++i)
    {
        // A duck of 0.5 with a depth of 12 dB lands at 6 dB, halfway down. Clamping keeps the
        // curve inside the plot.
        const auto point = juce::Point<float> (xAt ((i + 0.5) * blockSeconds), yAt (juce::jlimit (0.0f, 1.0f, duck[i]) * depth));
        if (i == 0)
            line.startNewSubPath (point);
        else
            line.lineTo (point);
        area0.lineTo (point);
    }
    area0.lineTo (xAt (seconds), plot.getY());
    area0.closeSubPath();
    g.setGradientFill (
        juce::ColourGradient (kInk.withAlpha (0.15f), 0.0f, plot.getY(), kInk.withAlpha (0.45f), 0.0f, plot.getBottom(), false));
    g.fillPath (area0);
    strokeWithShadow (g, line, kInk, 1.6f);
}

// `scale` sets only how many curve points are computed; positions stay in logical pixels.
void drawSpectrumPanel (juce::Graphics& g, juce::Rectangle<float> area, const PlotInput& input, float scale)
{
    const auto areas = drawPanel (g, area, "Bass spectrum, whole file",
                                  { { "before",
                                      [] (juce::Graphics& gg, juce::Rectangle<float> r)
                                      {
                                          gg.setColour (kReference.withAlpha (0.8f));
                                          for (float x = r.getX(); x < r.getRight(); x += 6.0f)
                                              gg.fillRect (x, r.getCentreY() - 1.0f, 3.5f, 2.0f);
                                      } },
                                    { "after the carve",
                                      [] (juce::Graphics& gg, juce::Rectangle<float> r)
                                      {
                                          gg.setColour (kBassFill.withAlpha (0.8f));
                                          gg.fillRect (r);
                                          gg.setColour (kBassLine);
                                          gg.fillRect (r.removeFromTop (2.0f));
                                      } },
                                    { "carve centre", markerSwatch } });
    const auto plot = areas.plot, xLabels = areas.xLabels, yLabels = areas.yLabels;

    // The inverse of the spacing in spectraOf: 141 Hz lands in the middle, just where pathOf puts
    // the middle point.
    const auto xAt = [&] (double hz)
    { return plot.getX() + (float) (std::log (hz / kLowHz) / std::log (kHighHz / kLowHz)) * plot.getWidth(); };
    // Both numbers are negative, so -30 dB gives 0.5; levels above 0 dB are held at the top edge.
    const auto yAt = [&] (float db) { return plot.getY() + juce::jlimit (0.0f, 1.0f, db / kFloorDb) * plot.getHeight(); };

    for (const double hz : { 20.0, 30.0, 40.0, 50.0, 60.0, 80.0, 100.0, 150.0, 200.0, 300.0, 400.0, 500.0, 700.0, 1000.0 })
        verticalGridLine (g, plot, xLabels, xAt (hz), hzText (hz) + (hz == kHighHz ? " Hz" : ""));
    for (float db = 0.0f; db >= kFloorDb; db -= 12.0f)
        horizontalGridLine (g, plot, yLabels, yAt (db), juce::String (db, 0) + " dB");

    // One point per physical pixel column.
    const int points = juce::jmax (2, juce::roundToInt (plot.getWidth() * scale));
    const auto spectra = spectraOf (input, points);
    const auto pathOf = [&] (const std::vector<float>& db)
    {
        juce::Path path;
        for (int i = 0; i < points; ++i)
        {
            const juce::Point<float> p (plot.getX() + plot.getWidth() * (float) i / (float) (points - 1), yAt (db[(size_t) i]));
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        return path;
    };
    const auto before = pathOf (spectra.beforeDb);
    const auto after = pathOf (spectra.afterDb);

    // Curves held at an edge would spill over it by half their stroke. The clip starts after the
    // grid labels, which lie outside the plot, and ends with the function.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (plot.toNearestInt());

    // A copy, because closing the shape along the bottom must not add those edges to the curve
    // stroked later.
    auto filled = after;
    filled.lineTo (plot.getRight(), plot.getBottom());
    filled.lineTo (plot.getX(), plot.getBottom());
    filled.closeSubPath();
    g.setGradientFill (
        juce::ColourGradient (kBassFill.withAlpha (0.75f), 0.0f, plot.getY(), kBassFill.withAlpha (0.2f), 0.0f, plot.getBottom(), false));
    g.fillPath (filled);

    // A centre off the axis is left out; this also keeps zero away from the logarithm in xAt.
    if (input.carveHz >= kLowHz && input.carveHz <= kHighHz)
    {
        const float x = xAt (input.carveHz);
        g.setColour (kKick.withAlpha (0.8f));
        g.drawLine (x, plot.getY(), x, plot.getBottom(), 1.5f);
        g.setFont (Quillforge::mediumTextFont (12.0f));
        g.drawText (juce::String (input.carveHz, 1) + " Hz", juce::Rectangle<float> (x + 5.0f, plot.getBottom() - 20.0f, 80.0f, 16.0f),
                    juce::Justification::centredLeft);
    }

    juce::Path dashed;
    const float dashes[] = { 5.0f, 4.0f };
    // The result is the outline of the dashes, 5 pixels on and 4 off, which is why it is filled
    // and not stroked.
    juce::PathStrokeType (1.4f).createDashedStroke (dashed, before, dashes, 2);
    g.setColour (kReference.withAlpha (0.8f));
    g.fillPath (dashed);
    strokeWithShadow (g, after, kBassLine, 1.6f);
}
} // namespace

juce::Image drawRenderPlot (const PlotInput& input, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (plotWidth * scale), juce::roundToInt (plotHeight * scale), true);
    juce::Graphics g (image);
    // From here on coordinates are logical pixels, whatever the size of the image.
    g.addTransform (juce::AffineTransform::scale (scale));
    const juce::Rectangle<float> all (0.0f, 0.0f, (float) plotWidth, (float) plotHeight);

    g.setGradientFill (juce::ColourGradient (kPanelTop, 0.0f, 0.0f, kPanelBottom, 0.0f, all.getBottom(), false));
    g.fillRect (all);

    auto content = all.reduced (24.0f, 18.0f);
    auto heading = content.removeFromTop (48.0f);
    g.setColour (kInk);
    g.setFont (Quillforge::boldTextFont (22.0f));
    g.drawText ("Thudlantern render", heading.removeFromTop (28.0f), juce::Justification::centredLeft);
    const double seconds = input.before.getNumSamples() / input.sampleRate;
    g.setFont (Quillforge::mediumTextFont (13.5f));
    g.setColour (kInk.withAlpha (0.85f));
    g.drawText ("carve " + juce::String (input.depthDb, 1) + " dB deep at " + juce::String (input.carveHz, 1) + " Hz,  " +
                    juce::String ((int) input.stats.kickHitBlocks.size()) + " kick hits in " + juce::String (seconds, 2) + " s",
                heading, juce::Justification::centredLeft);

    content.removeFromTop (10.0f);
    // 42 percent of the 606 pixels left is about 255; after the gap the spectrum gets the
    // remaining 335.
    const auto top = content.removeFromTop (content.getHeight() * 0.42f);
    content.removeFromTop (16.0f);
    drawDuckPanel (g, top, input);
    drawSpectrumPanel (g, content, input, scale);
    return image;
}
} // namespace Thudlantern::Render
