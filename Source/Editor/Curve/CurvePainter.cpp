/*
 * Draws the curve display from a finished picture of geometry, model values and texts, in a fixed
 * back-to-front order: grid, spectra, carve, labels, veil, strip and help panel. The curves' fills
 * and strokes go through helpers that use the graphics context or, when a canvas is given,
 * rasterise straight into its image. Point lists and paths are members reused between parts, so
 * one part must finish with them before another refills them. Dashes, the fitted status text and
 * the help layout are cached against the values they depend on, and invalidate drops them.
 */
#include "Editor/Curve/CurvePainter.h"

#include "Editor/Curve/Tint.h"
#include "Quillforge/Kit/Fonts/CoreFontCache.h"
#include "Quillforge/Kit/Graphics/DeviceView.h"

namespace Thudlantern::Curve
{
namespace
{
const juce::Colour kInk (0xffaa9b87);
} // namespace

juce::Rectangle<int> Canvas::clipOf (juce::Graphics& g)
{
    // The clip's own pixels: a logical clip mapped back out would take in a pixel more wherever its
    // edge falls inside one, and the fills would paint where the framework does not.
    const auto view = Quillforge::deviceView (g);
    jassert (view.has_value()); // a canvas is a software image
    // Without a view the clip is empty, so a fill paints nothing rather than painting outside the
    // real clip.
    return view.has_value() ? view->clipBounds : juce::Rectangle<int>();
}

// A scale of −1 matches no real picture, and empty dashes make paintCarve rebuild them even when
// its key has not changed. The dash table is built from those dashes and has to go with them.
void CurvePainter::invalidate()
{
    statusCache = {};
    help.scale = -1;
    carveDashes.clear();
    dashTable.reset();
}

void CurvePainter::paint (juce::Graphics& g, const CurvePicture& picture, Canvas* target)
{
    // The picture is held by address, not copied, so it must stay alive and unchanged until this
    // paint returns.
    current = &picture;
    canvas = target;
    const float s = picture.scale;
    const auto& p = picture.plot;
    // Nothing in the plot reaches the rounded corners except the dimming veil, so only the veil
    // pays for a clip that follows them; the areas reach past the sides and are kept inside.
    juce::Graphics::ScopedSaveState inside (g);
    g.reduceClipRegion (picture.bounds);
    paintGrid (g, p);
    paintSpectra (g, p);
    paintCarve (g, p);
    paintLabels (g, p);
    // The veil comes after the labels and before the strip and help, so it dims the plot alone; it
    // ends at the plot's bottom. At a full amount its alpha is 0.6, which leaves the curves
    // faintly visible.
    if (pic().curves.noSidechainAmount > 0)
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (picture.bounds.toFloat(), 8.0f * s);
        g.reduceClipRegion (clip);
        g.setColour (juce::Colour (0xff141414).withAlpha (pic().curves.noSidechainAmount * 0.6f));
        g.fillRect (0.0f, 0.0f, p.width, p.bottom());
    }
    // A repaint limited to the plot has a clip that ends above the strip, and then the strip's
    // text work is skipped.
    if (g.clipRegionIntersects (picture.bounds.withTop (picture.plotAreaBottom)))
        paintStrip (g);
    if (pic().curves.noSidechainAmount > 0)
        paintHelp (g, p, pic().curves.noSidechainAmount);
}

// The canvas route bypasses the graphics context's own drawing, so the clip and the transform to
// pixels have to be handed over explicitly. Callers can therefore set a clip on the context and
// rely on it in both routes.
void CurvePainter::fillGradient (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient)
{
    if (canvas == nullptr)
    {
        g.setGradientFill (gradient);
        g.fillPath (path);
        return;
    }
    canvas->fills.fill (canvas->image, Canvas::clipOf (g), path, canvas->toPixels, gradient);
}

// The stroked shape is built in a shared member that the next stroke overwrites, so the path
// passed in must not be that member itself.
void CurvePainter::stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type, juce::Colour colour)
{
    if (canvas == nullptr)
    {
        g.setColour (colour);
        g.strokePath (path, type);
        return;
    }
    // As Graphics::strokePath does it: the outline made as accurate as the screen's density asks.
    type.createStrokedPath (outline, path, {}, canvas->density());
    canvas->fills.fill (canvas->image, Canvas::clipOf (g), outline, canvas->toPixels, colour);
}

void CurvePainter::fillDashes (juce::Graphics& g, juce::Colour colour)
{
    if (canvas == nullptr)
    {
        g.setColour (colour);
        g.fillPath (carveDashes);
        return;
    }
    const auto area = canvas->image.getBounds();
    const auto toPixels = canvas->toPixels;
    // The table is rebuilt when the image area or the transform changes. A change of the dashes
    // themselves is not noticed here: whoever rebuilds carveDashes must also reset the table, or
    // the old dashes would go on being painted.
    if (! dashTable || dashTableArea != area || dashTableTransform != toPixels)
    {
        dashTable.emplace (area, carveDashes, toPixels);
        dashTableArea = area;
        dashTableTransform = toPixels;
    }
    canvas->fills.fill (canvas->image, Canvas::clipOf (g), *dashTable, colour);
}

void CurvePainter::paintGrid (juce::Graphics& g, const Plot& p)
{
    // A handful of thin rectangles: cheaper drawn afresh than a cached picture of the whole
    // display composited every frame.
    g.setColour (juce::Colour (0xff262626));
    // The level lines span just the visible part of the band. When the root puts the whole band
    // off one side, right is not greater than left and no level line is drawn.
    const float left = std::max (0.0f, p.bandLeft()), right = std::min (p.width, p.bandRight());
    if (right > left)
        for (float db : gridLevelsDb())
            g.fillRect (left, p.yDb (db), right - left, 1.0f);
    for (const auto& line : gridLines (p, pic().scale))
        g.fillRect (line.x - 0.5f, p.top, 1.0f, p.height);
    // Drawn after the grid so that the root's line, two units wide and centred on its position,
    // lies over any grid line there.
    g.setColour (kInk.withAlpha (0.35f));
    g.fillRect (p.x (p.root) - 1.0f, p.top, 2.0f, p.height);
}

namespace
{
// Points moved up by `raise`, into reused storage.
void raisedCopy (const std::vector<juce::Point<float>>& points, float raise, std::vector<juce::Point<float>>& out)
{
    out.assign (points.begin(), points.end());
    for (auto& q : out)
        q.y -= raise;
}

// The area under the points first … last of a curve down to `bottom`, with vertical sides.
void areaUnder (juce::Path& path, const std::vector<juce::Point<float>>& points, float yMin, float bottom, int first, int last)
{
    path.clear();
    path.startNewSubPath (points[(size_t) first].x, bottom);
    appendSmoothCurve (path, points, yMin, bottom, true, first, last);
    path.lineTo (points[(size_t) last].x, bottom);
    path.closeSubPath();
}

// The points must not be empty, since the last index is taken as size − 1.
void areaUnder (juce::Path& path, const std::vector<juce::Point<float>>& points, float yMin, float bottom)
{
    areaUnder (path, points, yMin, bottom, 0, (int) points.size() - 1);
}

// The region between an upper and a lower curve over the same x positions, from point first to
// point last; `reversedLower` holds the lower curve's points in reverse order.
void areaBetween (juce::Path& path, const std::vector<juce::Point<float>>& upper, float upperMin,
                  const std::vector<juce::Point<float>>& reversedLower, float lowerMin, float bottom, int first, int last)
{
    const int n = (int) reversedLower.size();
    path.clear();
    appendSmoothCurve (path, upper, upperMin, bottom, false, first, last);
    // Runs back along the lower curve, so the outline closes without crossing itself. The range is
    // mirrored for the reversed list: with 10 points and a range of 2 … 5, reversed indices 4 … 7
    // are the original points 5 down to 2. Both curves need the same number of points.
    appendSmoothCurve (path, reversedLower, lowerMin, bottom, true, n - 1 - last, n - 1 - first);
    path.closeSubPath();
}

// A vertical gradient whose alpha at each height is what stacked layers of the colour leave:
// layer i alone would have alpha weights[i] × o × (0.78 at the top … 0.06 at the bottom), and
// stacked they combine as 1 − Π(1 − aᵢ). Between its stops the curve is close to straight.
juce::ColourGradient stackedGlow (juce::Colour c, float o, std::initializer_list<float> weights, float top, float bottom)
{
    constexpr int kStops = 8;
    const auto alphaAt = [&] (float t)
    {
        const float a = o * (0.78f + (0.06f - 0.78f) * t);
        float clear = 1.0f;
        for (float w : weights)
            clear *= 1.0f - w * a;
        return 1.0f - clear;
    };
    juce::ColourGradient gradient (c.withAlpha (alphaAt (0.0f)), 0, top, c.withAlpha (alphaAt (1.0f)), 0, bottom, false);
    // The constructor has already set the stops at 0 and 1, so the loop adds just the six between
    // them, at 1/7 … 6/7.
    for (int i = 1; i < kStops - 1; ++i)
    {
        const float t = (float) i / (float) (kStops - 1);
        gradient.addColour (t, c.withAlpha (alphaAt (t)));
    }
    return gradient;
}
} // namespace

void CurvePainter::paintSpectra (juce::Graphics& g, const Plot& p)
{
    const float s = pic().scale, bottom = p.bottom(), top = p.top;
    const float held = pic().curves.heldEnvelope;
    const float bandL = p.bandLeft(), bandR = p.bandRight();

    // Three vertical slices: outside the kick's plausible range everything is drawn fainter.
    const auto inSlices = [&] (const std::function<void (juce::Rectangle<int>, float)>& draw)
    {
        const float edges[] = { -1e6f, bandL, bandR, 1e6f };
        const float weights[] = { 0.4f, 1.0f, 0.4f };
        for (int i = 0; i < 3; ++i)
        {
            const auto slice = juce::Rectangle<float> (edges[i], -1e6f, edges[i + 1] - edges[i], 2e6f).getSmallestIntegerContainer();
            if (! g.clipRegionIntersects (slice))
                continue;
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (slice);
            draw (slice, weights[i]);
        }
    };

    if (pic().curves.kickVisible)
    {
        samplePoints (p, s, pic().curves.kickCurve.data(), kickPoints);
        const auto c = tint (juce::Colour (0xffd98c5f), pic().curves.inactiveAmount);
        // The glow is three layers of the area under the curve, raised by 4 and 2 units, at a
        // quarter, a half and the whole of its opacity. Painted as the area under the curve with
        // the three layers' combined alpha and two thin bands above it, each pixel is filled once;
        // each slice gets only its own piece of the curve.
        const float near = 2.0f * s, far = 4.0f * s;
        // The raised copies must exist before the reversed lists are filled from them. Sampling
        // and copying happen once, outside the slices, and each slice then takes its index range
        // from the same lists.
        raisedCopy (kickPoints, near, nearPoints);
        raisedCopy (kickPoints, far, farPoints);
        reversedNear.assign (nearPoints.rbegin(), nearPoints.rend());
        reversedPoints.assign (kickPoints.rbegin(), kickPoints.rend());
        inSlices (
            [&] (juce::Rectangle<int> slice, float weight)
            {
                // The range reaches a segment past the slice, so the piece's vertical sides fall
                // outside the clip and no seam shows at the slice's edge. An empty or single-point
                // range has no area to fill.
                const auto [first, last] = pointsCovering (kickPoints, (float) slice.getX(), (float) slice.getRight());
                if (first >= last)
                    return;
                const float o = held * weight;
                // Between the two raised curves just the highest layer covers a pixel, hence the
                // single weight; the next band has two layers and the area under the curve all
                // three. The upper limit is raised along with the points, so that limiting the
                // control points bends the raised curves exactly like the original.
                areaBetween (kickBand, farPoints, top - far, reversedNear, top - near, bottom, first, last);
                fillGradient (g, kickBand, stackedGlow (c, o, { 0.25f }, top, bottom));
                areaBetween (kickBand, nearPoints, top - near, reversedPoints, top, bottom, first, last);
                fillGradient (g, kickBand, stackedGlow (c, o, { 0.25f, 0.5f }, top, bottom));
                areaUnder (kickArea, kickPoints, top, bottom, first, last);
                fillGradient (g, kickArea, stackedGlow (c, o, { 0.25f, 0.5f, 1.0f }, top, bottom));
            });
        kickLine.clear();
        appendSmoothCurve (kickLine, kickPoints, top, bottom, false);
        // The line never fades out with the glow: its alpha runs from 0.35 at rest to 0.9 at a
        // held envelope of 1.
        stroke (g, kickLine, juce::PathStrokeType (1.3f * s), c.withAlpha (0.35f + held * (0.9f - 0.35f)));
    }

    const auto& carve = pic().carve;
    const auto bandGradient = [&] (juce::Colour c, float in, float out)
    {
        juce::ColourGradient gradient (c.withAlpha (out), 0, 0, c.withAlpha (out), p.width, 0, false);
        // Keeps the stops within 0 … 1 when a band edge lies off the plot, and avoids a division
        // by zero for a plot without width.
        const auto at = [&] (float x) { return juce::jlimit (0.0, 1.0, (double) (x / std::max (1.0f, p.width))); };
        gradient.addColour (at (bandL), c.withAlpha (out));
        // Two stops 0.0001 apart make a hard step rather than a ramp: on a plot 600 wide the
        // change takes 0.06 units. The order of the stops matters, outer alpha first at the left
        // edge and inner alpha first at the right.
        gradient.addColour (juce::jmin (1.0, at (bandL) + 0.0001), c.withAlpha (in));
        gradient.addColour (at (bandR), c.withAlpha (in));
        gradient.addColour (juce::jmin (1.0, at (bandR) + 0.0001), c.withAlpha (out));
        return gradient;
    };
    if (pic().curves.bassVisible)
    {
        const auto& weights = pic().curves.carveWeights.of (carve);
        // The carve is taken off in plot units, where 40 dB is the full height: a displayed depth
        // of 12 dB at weight 1 lowers the bass by 0.3. The overlap below reads these values too,
        // which is one reason it requires the bass to be visible.
        for (int j = 0; j < kDisplayPoints; ++j)
            carvedValues[(size_t) j] = juce::jlimit (
                0.0f, 1.0f, pic().curves.bassCurve[(size_t) j] - (float) weights[(size_t) j] * pic().curves.displayedDepth / 40.0f);
        samplePoints (p, s, pic().curves.bassCurve.data(), bassPoints);
        samplePoints (p, s, carvedValues.data(), carvedPoints);
        const auto fill = tint (juce::Colour (0xff24448a), pic().curves.inactiveAmount);
        areaUnder (bassArea, carvedPoints, top, bottom);
        fillGradient (g, bassArea, bandGradient (fill, 0.7f, 0.28f));
        // Shows what the carve takes away as a fainter area between the full and the carved bass.
        // At almost no depth the two curves coincide and there is nothing to fill.
        if (pic().curves.displayedDepth > 0.01f)
        {
            // The kick's glow is finished with this list by now, so its storage can be used again.
            reversedPoints.assign (carvedPoints.rbegin(), carvedPoints.rend());
            areaBetween (bassBetween, bassPoints, top, reversedPoints, top, bottom, 0, (int) bassPoints.size() - 1);
            fillGradient (g, bassBetween, bandGradient (fill, 0.2f, 0.08f));
        }
        bassLine.clear();
        appendSmoothCurve (bassLine, carvedPoints, top, bottom, false);
        stroke (g, bassLine, juce::PathStrokeType (1.5f * s), tint (juce::Colour (0xff7d9ad6), pic().curves.inactiveAmount));
    }

    if (pic().curves.overlapVisible && pic().curves.bassVisible && pic().curves.kickVisible)
    {
        // The lower of the two curves bounds the area that both cover.
        for (size_t j = 0; j < overlapValues.size(); ++j)
            overlapValues[j] = std::min (pic().curves.kickCurve[j], carvedValues[j]);
        samplePoints (p, s, overlapValues.data(), overlapPoints);
        // Two blends that meet at the same colour at t = 0.5, so the hue has no jump there.
        const auto colourAt = [] (float t)
        {
            return t < 0.5f ? juce::Colour (0xff5a3d8a).interpolatedWith (juce::Colour (0xff9b2d86), 2.0f * t)
                            : juce::Colour (0xff9b2d86).interpolatedWith (juce::Colour (0xffff2800), 2.0f * (t - 0.5f));
        };
        const float x0 = overlapPoints.front().x, x1 = overlapPoints.back().x;
        juce::ColourGradient gradient;
        gradient.point1 = { x0, 0 };
        gradient.point2 = { x1, 0 };
        float largest = 0;
        for (const auto& q : overlapPoints)
        {
            const float t = juce::jlimit (0.0f, 1.0f, valueAt (p, pic().curves.coverage.data(), q.x));
            largest = std::max (largest, t);
            // Each sampled point becomes a stop at its relative position, and its coverage sets
            // both colour and alpha. Where kick and carved bass do not mask each other the area is
            // therefore transparent, even though both curves are present.
            gradient.addColour (juce::jlimit (0.0, 1.0, (double) ((q.x - x0) / std::max (1.0f, x1 - x0))),
                                tint (colourAt (t), pic().curves.inactiveAmount).withAlpha (t));
        }
        // With coverage this low at each point the whole fill would be invisible, so building the
        // area is skipped.
        if (largest > 0.001f)
        {
            areaUnder (overlapArea, overlapPoints, top, bottom);
            fillGradient (g, overlapArea, gradient);
        }
    }
}

void CurvePainter::paintCarve (juce::Graphics& g, const Plot& p)
{
    const float s = pic().scale;
    const auto& carve = pic().carve;
    // Without a sidechain just the live curve is drawn; the dashes that show the set carve are
    // left out.
    if (! pic().noSidechain)
    {
        // The set carve changes only with the knobs and the size: its dashes are kept.
        const DashKey key { carve.root, carve.width, carve.slope, carve.depth, p.width, p.top, p.height, s };
        // The emptiness test covers invalidate, which clears the dashes but leaves the key as it
        // was.
        if (! (key == dashKey) || carveDashes.isEmpty())
        {
            dashKey = key;
            Curve::carvePoints (p, carve, carve.depth, carvePoints);
            carveCurve.clear();
            appendSmoothCurve (carveCurve, carvePoints, p.top, p.bottom(), false);
            const float dashes[] = { 4.0f * s, 4.0f * s };
            carveDashes.clear();
            juce::PathStrokeType (1.25f * s).createDashedStroke (carveDashes, carveCurve, dashes, 2);
            // fillDashes compares just the image area and the transform, so it has to be told that
            // the outline is new.
            dashTable.reset();
        }
        fillDashes (g, juce::Colour (0xffd1c7bd).withAlpha (0.55f));
    }
    // The live carve moves with the envelope: a set depth of 12 dB at envelope 0.5 is drawn as 6
    // dB. The dashes no longer need the shared points and curve, so both are refilled here. The
    // qualified name is needed because the member of the same name hides the function.
    Curve::carvePoints (p, carve, (double) carve.depth * pic().curves.envelope, carvePoints);
    carveCurve.clear();
    appendSmoothCurve (carveCurve, carvePoints, p.top, p.bottom(), false);
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    // The wider dark stroke goes first and leaves an edge of (4.4 − 2.4) / 2 = 1 scaled unit on
    // each side, which sets the curve off from the spectra behind it.
    stroke (g, carveCurve, juce::PathStrokeType (4.4f * s, joint, juce::PathStrokeType::rounded), juce::Colour (0xff0b0a09));
    stroke (g, carveCurve, juce::PathStrokeType (2.4f * s, joint, juce::PathStrokeType::rounded), kInk);
}

void CurvePainter::paintLabels (juce::Graphics& g, const Plot& p)
{
    const float s = pic().scale;
    g.setFont (Quillforge::lightTextFont (18.0f * s));
    g.setColour (kInk.withAlpha (0.7f));
    // The label boxes end 4 scaled units above the plot's bottom, since they start 24 above it and
    // are 20 high.
    const float boxTop = p.bottom() - 24.0f * s, boxW = 64.0f * s, boxH = 20.0f * s;
    for (const auto& line : gridLines (p, s))
        if (line.labelled)
            g.drawText (juce::String ((int) line.hz) + " Hz", juce::Rectangle<float> (line.x - boxW / 2, boxTop, boxW, boxH),
                        juce::Justification::centred, false);
    g.drawText (juce::String (leftEdgeHz (p.root)) + " Hz", juce::Rectangle<float> (28.0f * s, boxTop, boxW, boxH),
                juce::Justification::centredLeft, false);
    g.drawText (juce::String (rightEdgeHz (p.root)) + " Hz", juce::Rectangle<float> (p.width - 28.0f * s - boxW, boxTop, boxW, boxH),
                juce::Justification::centredRight, false);

    if (pic().hasDetectedRoot)
    {
        const float x = p.x (pic().detectedRoot);
        // A detected root outside the visible range gets no marker instead of one pinned to the
        // edge. The triangle points up at the plot from below its bottom edge, so the veil does
        // not dim it.
        if (x >= 0 && x <= p.width)
        {
            juce::Path marker;
            marker.addTriangle (x, p.bottom() + 3 * s, x - 4 * s, p.bottom() + 9 * s, x + 4 * s, p.bottom() + 9 * s);
            g.setColour (kInk);
            g.fillPath (marker);
        }
    }
}

void CurvePainter::paintStrip (juce::Graphics& g)
{
    const float s = pic().scale;
    g.setColour (kInk.withAlpha (0.4f));
    for (float x : pic().strip.separatorX)
        g.fillRect (x - 0.5f, pic().strip.itemTop + Layout::separatorInset * s, 1.0f,
                    std::max (0.0f, pic().strip.itemHeight - 2 * Layout::separatorInset * s));

    g.setColour (kInk);
    g.setFont (Quillforge::boldTextFont (21.0f * s));
    g.drawText (juce::String (pic().carve.root, 2) + " Hz", pic().strip.frequencyField, juce::Justification::centredLeft, false);

    const auto& text = pic().status;
    const auto statusField = pic().strip.statusField;
    // Fitting needs text measurements, so its result is kept while text, scale and field stay the
    // same. A height of zero or less marks a cache that holds no fit yet.
    if (statusCache.source != text || statusCache.scale != s || statusCache.field != statusField || statusCache.fit.fontHeight <= 0)
    {
        const auto widthOf = [] (const juce::String& t, float h, float k)
        {
            auto f = Quillforge::boldTextFont (h);
            f.setExtraKerningFactor (k);
            return f.getStringWidthFloat (t);
        };
        statusCache = { text, s, statusField, fitStatus (text, statusField.getWidth(), s, widthOf) };
    }
    // The font must be set up just as the measuring function did it, height and tracking alike, or
    // the fitted text would not have the width it was fitted for.
    auto font = Quillforge::boldTextFont (statusCache.fit.fontHeight);
    font.setExtraKerningFactor (statusCache.fit.tracking);
    g.setFont (font);
    g.drawText (statusCache.fit.text, statusField, juce::Justification::centredRight, false);
}

const CurvePainter::HelpLayout& CurvePainter::helpLayout()
{
    // Text measured from glyph outlines: worked out once per scale, not on every frame of a fade.
    if (help.scale == pic().scale)
        return help;
    const float s = pic().scale;
    // Glyph heights are ink heights: the fonts' line boxes are taller than the letters.
    const auto inkBox = [] (const juce::Font& f, const juce::String& t)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (f, t, 0, 0);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds();
    };
    const float h100 = inkBox (Quillforge::boldTextFont (100.0f), "I").getHeight();
    // Font size is proportional to ink height, so measuring at 100 gives the size for a wanted
    // height of 64 × 0.727 scaled units: a measured 72.7 yields a size of 64. An outline without
    // height would divide by zero, and 64 is used directly.
    const auto numeralFont = Quillforge::boldTextFont (h100 > 0 ? 64.0f * s * 100.0f * 0.727f / h100 : 64.0f * s);
    auto textFont = Quillforge::boldTextFont (21.0f * s);
    textFont.setExtraKerningFactor (0.012f);
    // The text was laid out with its baseline at y = 0, so the top of the letter is negative and
    // its negation is the capital's height.
    const float capI = -inkBox (textFont, "I").getY();
    const float lineStep = 21.0f * s * 1.25f, margin = 28.0f * s;

    HelpLayout fresh;
    auto& columns = fresh.columns;
    columns[0].numeral = "1";
    columns[0].text = "Insert Thudlantern on your bass track";
    columns[1].numeral = "2";
    columns[1].text = "Select your kick as sidechain input";
    for (auto& c : columns)
    {
        c.numeralBox = inkBox (numeralFont, c.numeral);
        // What is left for text in a column of 312 scaled units after the numeral and three
        // margins: before the numeral, between numeral and text, and after the text.
        const float limit = 312.0f * s - 3 * margin - c.numeralBox.getWidth();
        juce::String line;
        for (const auto& word : juce::StringArray::fromTokens (c.text, " ", ""))
        {
            // Words are added while the line fits. A single word wider than the limit still gets a
            // line of its own, because the limit is tested just when a word is joined to another.
            if (line.isEmpty())
                line = word;
            else if (textFont.getStringWidthFloat (line + " " + word) > limit)
            {
                c.lines.add (line);
                line = word;
            }
            else
                line += " " + word;
        }
        // The loop stores a line when the next word overflows it, so the last one is still
        // outstanding.
        c.lines.add (line);
        float lo = 1e9f, hi = -1e9f;
        for (const auto& l : c.lines)
        {
            const auto box = inkBox (textFont, l);
            lo = std::min (lo, box.getX());
            hi = std::max (hi, box.getRight());
        }
        // Ink need not begin at x = 0; the leftmost edge is kept so that painting can subtract it.
        c.left = lo;
        c.textWidth = hi - lo;
        // Measured from the top of the first line's capitals to the last baseline: at scale 1, two
        // lines take 26.25 plus the capital height. Descenders are left out, which keeps the block
        // visually centred on its capitals.
        c.blockHeight = (float) (c.lines.size() - 1) * lineStep + capI;
    }
    const float P = std::round (64.0f * s + std::max ({ columns[0].blockHeight, columns[1].blockHeight, columns[0].numeralBox.getHeight(),
                                                        columns[1].numeralBox.getHeight() }));
    // Both halves get the wider column's width, so the divider stays in the middle of the panel.
    const float halfW = std::ceil (3 * margin + std::max (columns[0].numeralBox.getWidth() + columns[0].textWidth,
                                                          columns[1].numeralBox.getWidth() + columns[1].textWidth));
    fresh.scale = s;
    fresh.numeralFont = numeralFont;
    fresh.textFont = textFont;
    fresh.P = P;
    fresh.halfW = halfW;
    fresh.lineStep = lineStep;
    fresh.margin = margin;
    fresh.capI = capI;
    // The layout is replaced as a whole, with its scale included, so the test at the top never
    // accepts a half-built one.
    help = std::move (fresh);
    return help;
}

void CurvePainter::paintHelp (juce::Graphics& g, const Plot& p, float amount)
{
    const float s = pic().scale;
    const auto& layout = helpLayout();
    const auto& columns = layout.columns;
    const float P = layout.P, halfW = layout.halfW, lineStep = layout.lineStep, margin = layout.margin, capI = layout.capI;
    const auto& numeralFont = layout.numeralFont;
    const auto& textFont = layout.textFont;
    const float c = p.width / 2.0f;
    // Position and height are rounded so that the panel's edges stay crisp.
    const juce::Rectangle<float> panel (std::round (c - halfW), std::round (p.top + p.height / 2 - P / 2), 2 * halfW, P);
    g.setColour (kInk.withAlpha (amount));
    g.fillRect (panel);
    const float d = std::round (18.0f * s);
    g.setColour (juce::Colour (0xff282323).withAlpha (0.4f * amount));
    g.fillRect (c - 1, panel.getY() + d, 2.0f, P - 2 * d);

    g.setColour (juce::Colour (0xff282323).withAlpha (amount));
    const float centre = panel.getCentreY();
    for (int i = 0; i < 2; ++i)
    {
        const auto& col = columns[i];
        // The divider is two units wide and centred on c, so the right column begins one unit
        // further on.
        const float start = i == 0 ? panel.getX() : c + 1;
        g.setFont (numeralFont);
        // Subtracting the box's own offset puts the numeral's ink, not its text origin, exactly
        // one margin in. The same is done vertically, where the offset is measured from the
        // baseline.
        const float nx = start + margin - col.numeralBox.getX();
        const float ny = centre - col.numeralBox.getHeight() / 2 - col.numeralBox.getY();
        g.drawSingleLineText (col.numeral, juce::roundToInt (nx), juce::roundToInt (ny));
        g.setFont (textFont);
        const float tx = start + margin + col.numeralBox.getWidth() + margin - col.left;
        // The block's top lies half its height above the centre, and the first baseline lies one
        // capital height below that top. Rounding happens at drawing, so the steps between lines
        // do not accumulate rounding errors.
        float baseline = centre - col.blockHeight / 2 + capI;
        for (const auto& l : col.lines)
        {
            g.drawSingleLineText (l, juce::roundToInt (tx), juce::roundToInt (baseline));
            baseline += lineStep;
        }
    }
}
} // namespace Thudlantern::Curve
