/*
 * Paints rotary sliders and their caption rows, keeping the costly parts as pictures.
 * drawRotarySlider asks layersFor for kept images of the parts that ignore the value; when it gets
 * null it calls paintRing and paintCapAndNumerals directly. The value arc is painted between those
 * two parts and the pointer comes last, so the stacking order is the same on both paths. A carved
 * pointer goes through paintSoftDrop, which takes its shading from grooveFor's cache or from
 * renderGroove. Both caches are least-recently-used lists, so what they hand out is meant for the
 * current paint and may be evicted by a later request. Caption drawing is separate: captionLayout
 * measures the row, and drawLabel and valueSlot share its result.
 */
#include "Quillforge/Kit/Knob/KnobLookAndFeel.h"

#include "Quillforge/Kit/Fonts/CoreFontCache.h"
#include "Quillforge/Kit/Knob/KnobSlider.h"
#include "Quillforge/Kit/Knob/KnobValueLabel.h"
#include "QuillforgeData.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Quillforge
{
namespace
{
constexpr float degToRad = 0.017453292f;

// Maps 0..1 to a 300-degree sweep centred on 12 o'clock: 0 gives -150 degrees, 0.5 gives 0 and 1
// gives +150, returned in radians.
float angleFor (float proportion) { return (proportion * 300.0f - 150.0f) * degToRad; }

// Angles run clockwise from 12 o'clock with y pointing down, hence sine for x and minus cosine for
// y: angle 0 lands at (cx, cy - r).
juce::Point<float> onCircle (float cx, float cy, float r, float angle) { return { cx + r * std::sin (angle), cy - r * std::cos (angle) }; }

// Never below 1, so a context that shrinks its output still gets images made for at least one
// pixel per logical pixel.
float physicalScale (juce::Graphics& g) { return std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f); }

// Text split at its first space: the number, and the unit after it (empty when there is none).
std::pair<juce::String, juce::String> splitNumberAndUnit (const juce::String& text)
{
    // "440 Hz" gives "440" and "Hz"; text without a space is returned whole as the number.
    const int space = text.indexOfChar (' ');
    if (space < 0)
        return { text, {} };
    return { text.substring (0, space), text.substring (space + 1) };
}

// The groove's height field: 0 on the flat cap, down to -depth inside the groove, rounded across,
// widest at its inner end and fading out over the outer 30 % of its length.
struct GrooveField
{
    // (fx, fy) is the knob centre, (sx, sy) the unit vector along the pointer and (ca, sa) the
    // unit vector across it. The groove runs from distance a to distance b along the pointer.
    float fx, fy, sx, sy, ca, sa, a, b, depth, halfWidthMax;

    // Smoothstep: 0 stays 0, 1 stays 1, and the slope is zero at both ends, so the groove meets
    // the flat cap without a crease. The input must already lie in 0..1.
    static float smooth (float v) { return (3.0f - 2.0f * v) * v * v; }

    float operator() (float x, float y) const
    {
        const float dx = x - fx, dy = y - fy;
        const float along = sx * dx + sy * dy;
        const float across = ca * dx + sa * dy;
        // The nearest point on the axis segment from a to b. Measuring the distance to it, rather
        // than to an endless line, gives the inner end its round shape.
        const float c = std::clamp (along, a, b);
        const float dist = std::sqrt (across * across + (along - c) * (along - c));
        // q runs from 1 at the inner end to 0 at the outer end. It drives both the taper, from
        // full half-width down to 40 % of it, and the fade, which starts once q drops below 0.3.
        const float q = 1.0f - (c - a) / std::max (b - a, 0.001f);
        const float fade = std::clamp (q / 0.3f, 0.0f, 1.0f);
        const float halfWidth = (0.4f + 0.6f * smooth (q)) * halfWidthMax;
        const float r = std::clamp (dist / halfWidth, 0.0f, 1.0f);
        // 0.0784 is 0.28 squared, so t is exactly 1 on the axis (r = 0) and falls to 0 at the edge
        // (r = 1). The added term rounds the bottom, where plain r would leave a sharp V. Beyond
        // the half-width r is clamped to 1 and the height is 0.
        const float e = std::sqrt (r * r + 0.0784f);
        const float t = 1.0f - (e - 0.28f) / (std::sqrt (1.0784f) - 0.28f);
        return -depth * smooth (t) * smooth (fade);
    }
};
} // namespace

KnobLookAndFeel::KnobLookAndFeel (juce::Colour tick) : tickColour (tick) {}

KnobLookAndFeel::~KnobLookAndFeel() = default;

void KnobLookAndFeel::setLightDirection (float x, float y)
{
    // The groove cache needs no clearing here, because the light is part of grooveKey. A nearly
    // zero vector is stored as it is, which avoids a division by zero and leaves the light without
    // a sideways part.
    const float length = std::sqrt (x * x + y * y);
    lightDirection = length > 1.0e-6f ? juce::Point<float> { x / length, y / length } : juce::Point<float> { x, y };
}

void KnobLookAndFeel::addCapSources (int designDiameter, std::vector<CapSource> sources)
{
    // pickCapImage takes the first source that is large enough, so ascending order is what makes
    // that the smallest suitable one.
    std::stable_sort (sources.begin(), sources.end(), [] (const CapSource& l, const CapSource& r) { return l.pixelSize < r.pixelSize; });
    capSets[designDiameter] = std::move (sources);
    // LayerKey holds the design diameter but not the pictures behind it, so kept layers would go
    // on showing the old cap if they survived this call.
    layerCache.clear();
}

juce::Image KnobLookAndFeel::pickCapImage (int designDiameter, float scale, float d)
{
    const auto set = capSets.find (designDiameter);
    // Design diameter 0 means no cap picture, even if a set was registered under 0. The null image
    // makes the caller draw its plain disc.
    if (designDiameter == 0 || set == capSets.end() || set->second.empty())
        return {};
    auto& sources = set->second;
    const float k = std::max (scale, 1.0f);
    // A source serves down to 1.05 times oversampling before the next larger one is taken.
    auto chosen = std::find_if (sources.begin(), sources.end(), [&] (const CapSource& s) { return k * d / (float) s.pixelSize <= 1.05f; });
    // No source is large enough, so the largest is enlarged. The set was checked for being
    // non-empty above, which keeps std::prev valid.
    if (chosen == sources.end())
        chosen = std::prev (sources.end());
    if (! chosen->loaded)
    {
        chosen->image = chosen->load ? chosen->load() : juce::Image();
        chosen->loaded = true;
    }
    return chosen->image.isValid() ? chosen->image : juce::Image();
}

std::vector<KnobLookAndFeel::Tick> KnobLookAndFeel::tickLayout (int majorTickCount)
{
    std::vector<Tick> ticks;
    // Counts below 2 cannot span the scale, and 1 would divide by zero below. They get the plain
    // scale: 101 ticks 3 degrees apart with every tenth one major, which makes 11 majors 30
    // degrees apart.
    if (majorTickCount < 2)
    {
        for (int i = 0; i <= 100; ++i)
            ticks.push_back ({ (float) (3 * i - 150), i % 10 == 0 });
        return ticks;
    }
    const float spacing = 300.0f / (float) (majorTickCount - 1);
    for (int i = 0; i <= 100; ++i)
    {
        const float a = (float) (3 * i);
        const float nearest = std::round (a / spacing) * spacing;
        // Drops a minor tick closer than half a step to a major one, so the two do not merge into
        // a blot. With 4 majors the spacing is 100 degrees: the minor at 99 is 1 degree off and
        // goes, the one at 102 is 2 degrees off and stays.
        if (std::abs (a - nearest) >= 1.5f)
            ticks.push_back ({ a - 150.0f, false });
    }
    // Majors are appended after the minors, so the list is not sorted by angle in this branch,
    // unlike the plain scale above.
    for (int n = 0; n < majorTickCount; ++n)
        ticks.push_back ({ (float) n * spacing - 150.0f, true });
    return ticks;
}

const KnobStyle& KnobLookAndFeel::styleOf (const juce::Slider& slider)
{
    // A function static, so the returned reference stays valid after the call for sliders that are
    // not a KnobSlider.
    static const KnobStyle plain;
    if (auto* knob = dynamic_cast<const KnobSlider*> (&slider))
        return knob->style;
    return plain;
}

namespace
{
// Where a knob's parts lie, from its face's box and its style.
struct FaceGeometry
{
    // Members are initialised in this order and later ones read earlier ones, so reordering them
    // would use unset values. With d = 100 and both scales 1: R = 33, rOut = 47, rMaj = 43.5, rMin
    // = 45 and rArc = 38.25. The face is centred across its box but sits on its bottom edge, so
    // spare height ends up above it.
    float d, cx, cy, s, u, R, rOut, rMaj, rMin, tMaj, tMin, rArc;

    FaceGeometry (const KnobStyle& style, int x, int y, int width, int height)
        : d ((float) std::min (width, height)), cx ((float) x + (float) width / 2.0f), cy ((float) y + (float) height - d / 2.0f),
          s (style.faceScale), u (s * style.windowScale), R (0.33f * d), rOut (0.37f * d + 10.0f * u), rMaj (0.335f * d + 10.0f * u),
          rMin (0.35f * d + 10.0f * u), tMaj (std::max (0.01f * d / s, 1.0f)), tMin (std::max (0.005f * d / s, 0.5f)),
          rArc ((rMaj + R) / 2.0f)
    {
    }

    // One design pixel of this knob: the face's scale in the window's.
    juce::PathStrokeType arcStroke() const
    {
        // Track and value arc both use this stroke, so the arc covers the track across its full
        // width.
        return juce::PathStrokeType (2.5f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }
};

// The smallest box holding every pixel of the image that is not fully transparent.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // Starts inverted, so an image without ink leaves right at -1 and yields an empty rectangle.
    // The far edges are exclusive, hence the + 1 below: a single pixel at (3, 5) gives a 1 by 1
    // box.
    int left = data.width, right = -1, top = data.height, bottom = -1;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// A pixel density the layers can be drawn at and composited 1:1: a whole number, so a component
// at a whole logical position starts on a whole device pixel.
int wholeDensity (juce::Graphics& g)
{
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int whole = juce::roundToInt (k);
    // 0 tells layersFor not to use pictures. A density of 2 gives 2, while 1.5 gives 0; the small
    // tolerance absorbs float noise in the scale factor.
    return whole >= 1 && std::abs (k - (float) whole) < 1.0e-4f ? whole : 0;
}
} // namespace

bool KnobLookAndFeel::LayerKey::operator== (const LayerKey& o) const
{
    // Has to cover each style value that paintRing and paintCapAndNumerals read. A value used
    // there but left out here would let one knob show another knob's picture. The floats are
    // compared exactly, so the smallest change of scale makes a new key.
    return size == o.size && face == o.face && density == o.density && majorTickCount == o.majorTickCount &&
           capDesignDiameter == o.capDesignDiameter && bipolar == o.bipolar && faceScale == o.faceScale && windowScale == o.windowScale &&
           numeralDiameter == o.numeralDiameter && minNumeral == o.minNumeral && maxNumeral == o.maxNumeral;
}

void KnobLookAndFeel::paintRing (juce::Graphics& g, const KnobStyle& style, int x, int y, int width, int height)
{
    const FaceGeometry f (style, x, y, width, height);
    // Each tick's corners sit on a 1/256-pixel grid, the rasteriser's own: moved by the knob's
    // whole-pixel position they stay exact, so a tick drawn into the kept picture covers the
    // same pixels as one drawn in place (a diagonal tick's end can otherwise round either way).
    const auto onGrid = [] (juce::Point<float> p)
    { return juce::Point<float> (std::round (p.x * 256.0f), std::round (p.y * 256.0f)) / 256.0f; };
    g.setColour (tickColour.withAlpha (0.55f));
    for (const auto& tick : tickLayout (style.majorTickCount))
    {
        const float a = tick.angleDegrees * degToRad;
        // Major and minor ticks end on the same outer radius; a major one starts nearer the
        // centre, since rMaj is smaller than rMin.
        const auto inner = onCircle (f.cx, f.cy, tick.major ? f.rMaj : f.rMin, a), outer = onCircle (f.cx, f.cy, f.rOut, a);
        // The thickness limits in FaceGeometry were taken after dividing by s, so multiplying back
        // makes the minimum follow the face scale: a major tick is the larger of 0.01 d and s
        // wide.
        const float half = (tick.major ? f.tMaj : f.tMin) * f.s / 2.0f;
        // At right angles to the tick: its direction is (sin a, -cos a), so (cos a, sin a) points
        // sideways. Half the thickness goes to each side.
        const juce::Point<float> across (std::cos (a) * half, std::sin (a) * half);
        juce::Path quad;
        quad.addQuadrilateral (onGrid (inner - across).x, onGrid (inner - across).y, onGrid (outer - across).x, onGrid (outer - across).y,
                               onGrid (outer + across).x, onGrid (outer + across).y, onGrid (inner + across).x, onGrid (inner + across).y);
        g.fillPath (quad);
    }

    juce::Path track;
    track.addCentredArc (f.cx, f.cy, f.rArc, f.rArc, 0.0f, -150.0f * degToRad, 150.0f * degToRad, true);
    g.setColour (trackColour);
    g.strokePath (track, f.arcStroke());
}

void KnobLookAndFeel::paintCapAndNumerals (juce::Graphics& g, const KnobStyle& style, int x, int y, int width, int height)
{
    const FaceGeometry f (style, x, y, width, height);
    const float d = f.d, cx = f.cx, cy = f.cy, R = f.R;
    const auto cap = pickCapImage (style.capDesignDiameter, physicalScale (g), d);
    if (cap.isValid())
    {
        g.saveState();
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Images are drawn with the context's current opacity, so the alpha of an earlier colour
        // would otherwise fade the cap.
        g.setOpacity (1.0f);
        // The picture spans the whole face diameter d, not just the cap radius R. The scale comes
        // from the width alone, so the centring relies on a square picture: 200 pixels on a
        // 92-pixel face scale by 0.46 and start 46 pixels left of and above the centre.
        g.drawImageTransformed (cap, juce::AffineTransform::scale (d / (float) cap.getWidth()).translated (cx - d / 2.0f, cy - d / 2.0f));
        g.restoreState();
    }
    else
    {
        juce::Path disc;
        disc.addEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R);
        // Both shadow sizes are cut to whole pixels: d = 110 gives an offset of 3 and a radius of
        // 5. The radius never goes below 2.
        const int offset = (int) (0.035f * d);
        juce::DropShadow (juce::Colours::black.withAlpha (0.13f), (int) std::max (0.05f * d, 2.0f), { offset, offset })
            .drawForPath (g, disc);
        g.setColour (capFallbackColour);
        g.fillPath (disc);
    }

    // The numerals lie outside the tick ring and the pointer inside the cap, so they are drawn
    // with the cap, before the pointer.
    const auto& minText = style.minNumeral;
    const auto& maxText = style.maxNumeral;
    // A bipolar knob's "0" depends on this test too: without a minimum or maximum text it is not
    // drawn.
    if (minText.isNotEmpty() || maxText.isNotEmpty())
    {
        // numeralDiameter acts as a floor, so a small knob can carry numerals sized for a larger
        // one. With N = d = 100 and scales of 1, the font height is 3 + max (7.5, 8) = 11 and the
        // numerals sit at radius 4.5 + 47 = 51.5.
        const float N = std::max (style.numeralDiameter, d);
        // The design's 3-pixel lift and 8-pixel floor are window pixels: at 0.45 they would
        // outgrow the knob, and the numerals would reach into the ticks and the captions.
        const float w = style.windowScale;
        const auto font = lightTextFont (3.0f * w + std::max (0.075f * N, 8.0f * w));
        const float rNum = 0.045f * N + f.rOut;
        g.setColour (valueTextColour);
        g.setFont (font);
        auto numeral = [&] (const juce::String& text, float angleDegrees)
        {
            if (text.isEmpty())
                return;
            const auto centre = onCircle (cx, cy, rNum, angleDegrees * degToRad);
            const float nw = 0.4f * N, h = 1.3f * font.getHeight();
            g.drawText (text, juce::Rectangle<float> (centre.x - nw / 2.0f, centre.y - h / 2.0f, nw, h), juce::Justification::centred,
                        true);
        };
        numeral (minText, -150.0f);
        numeral (maxText, 150.0f);
        if (style.bipolar)
            numeral ("0", 0.0f);
    }
}

// Returns kept pictures on a hit, and null on the first request for a key, which the caller
// answers by painting directly. The second request renders and keeps them. The pointer refers into
// layerCache and must not be held past the paint that asked for it.
const KnobLookAndFeel::Layers* KnobLookAndFeel::layersFor (juce::Graphics& g, const juce::Slider& slider, const KnobStyle& style,
                                                           juce::Rectangle<int> face)
{
    const int k = wholeDensity (g);
    if (! layerCaching || k == 0 || slider.getWidth() <= 0 || slider.getHeight() <= 0)
        return nullptr;
    // Filled by position, so the order must match the declaration of LayerKey; several neighbours
    // share a type and would swap without a compile error.
    LayerKey key { slider.getLocalBounds().getBottomRight(),
                   face,
                   k,
                   style.majorTickCount,
                   style.capDesignDiameter,
                   style.bipolar,
                   style.faceScale,
                   style.windowScale,
                   style.numeralDiameter,
                   style.minNumeral,
                   style.maxNumeral };
    for (auto it = layerCache.begin(); it != layerCache.end(); ++it)
        if (it->first == key)
        {
            // splice relinks the node without copying its images, and returning at once means the
            // loop does not go on with a moved iterator.
            layerCache.splice (layerCache.begin(), layerCache, it);
            return &layerCache.front().second;
        }
    // The second request: the key leaves the waiting list because it is about to enter the cache.
    if (const auto seen = std::find (askedOnce.begin(), askedOnce.end(), key); seen != askedOnce.end())
        askedOnce.erase (seen);
    else
    {
        // Moving the key is fine because this branch returns; the path that renders still needs it
        // for the cache entry.
        askedOnce.push_front (std::move (key));
        if (askedOnce.size() > layerCacheLimit)
            askedOnce.pop_back();
        return nullptr;
    }

    // Drawn over the whole knob, then cut to the pixels that have ink: compositing skips the
    // transparent rest.
    const auto draw = [&] (auto&& paintPart)
    {
        // Cleared to transparent, which inkBounds depends on to tell painted pixels from untouched
        // ones.
        juce::Image image (juce::Image::ARGB, slider.getWidth() * k, slider.getHeight() * k, true);
        {
            // The inner block ends the Graphics object before the pixels are read, so its drawing
            // is finished by then.
            juce::Graphics lg (image);
            // Lets the paint methods keep working in logical pixels while the image holds k device
            // pixels for each of them.
            lg.addTransform (juce::AffineTransform::scale ((float) k));
            paintPart (lg);
        }
        Layer layer;
        const auto inked = inkBounds (image);
        if (! inked.isEmpty())
        {
            // A clipped image still refers to the full-size pixels. The copy lets the large image
            // be freed, so the cache holds just the inked part.
            layer.image = image.getClippedImage (inked).createCopy();
            layer.origin = inked.getPosition();
        }
        return layer;
    };
    Layers layers;
    layers.density = k;
    layers.ring = draw ([&] (juce::Graphics& lg) { paintRing (lg, style, face.getX(), face.getY(), face.getWidth(), face.getHeight()); });
    layers.cap =
        draw ([&] (juce::Graphics& lg) { paintCapAndNumerals (lg, style, face.getX(), face.getY(), face.getWidth(), face.getHeight()); });
    layerCache.emplace_front (std::move (key), std::move (layers));
    // The new entry is at the front, so trimming from the back removes the least recently used one
    // and leaves the result valid.
    while (layerCache.size() > layerCacheLimit)
        layerCache.pop_back();
    return &layerCache.front().second;
}

// The two rotary angles passed in are ignored; angleFor and the track fix the sweep at 300
// degrees. sliderPos is the value as a proportion from 0 to 1.
void KnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                        juce::Slider& slider)
{
    const auto& style = styleOf (slider);
    const FaceGeometry f (style, x, y, width, height);
    const auto* layers = layersFor (g, slider, style, { x, y, width, height });
    const auto composite = [&] (const Layer& layer)
    {
        if (layer.image.isNull())
            return;
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        // Scaling after the translation shrinks the offset as well, turning device pixels into
        // logical ones: at density 2 an origin of (30, 20) lands at (15, 10). One image pixel then
        // covers one device pixel. The lambda reads layers, so it may be called only when that is
        // not null.
        g.drawImageTransformed (
            layer.image,
            juce::AffineTransform::translation ((float) layer.origin.x, (float) layer.origin.y).scaled (1.0f / (float) layers->density));
    };

    if (layers != nullptr)
        composite (layers->ring);
    else
        paintRing (g, style, x, y, width, height);

    const float valueAngle = angleFor (sliderPos);
    // A bipolar knob fills from 12 o'clock, others from the lower left end.
    const float startAngle = style.bipolar ? 0.0f : -150.0f * degToRad;
    // At the start position there is nothing to show, and the stroke's rounded ends would still
    // leave a dot.
    if (std::abs (valueAngle - startAngle) > 0.0001f)
    {
        juce::Path arc;
        // Ordered so the arc always runs clockwise: a bipolar knob at 0.25 has its value at -75
        // degrees and is drawn from -75 to 0.
        arc.addCentredArc (f.cx, f.cy, f.rArc, f.rArc, 0.0f, std::min (startAngle, valueAngle), std::max (startAngle, valueAngle), true);
        g.setColour (valueColour);
        g.strokePath (arc, f.arcStroke());
    }

    if (layers != nullptr)
        composite (layers->cap);
    else
        paintCapAndNumerals (g, style, x, y, width, height);

    // With d = 100 and a face scale of 1 this is 2.2 + 1 = 3.2 pixels. The inner minimum keeps it
    // from going below 2.5 times the face scale.
    const float thickness = (std::max (0.022f * f.d / f.s, 1.5f) + 1.0f) * f.s;
    // The groove's unit is 1 at a face diameter of 92 and grows in proportion, so its depth and
    // width follow the size of the knob.
    if (pointerStyle == 1)
        paintSoftDrop (g, { f.cx, f.cy }, f.R, valueAngle, thickness, f.d / 92.0f);
    else
    {
        g.setColour (valueColour);
        g.drawLine ({ onCircle (f.cx, f.cy, 0.8f * f.R, valueAngle), onCircle (f.cx, f.cy, f.R, valueAngle) }, thickness);
    }
}

juce::Slider::SliderLayout KnobLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto bounds = slider.getLocalBounds();
    juce::Slider::SliderLayout layout;
    // The caption takes the top strip and the face gets the rest: a 20-pixel text box on an 80 by
    // 100 knob leaves 80 by 80. The limit keeps a text box taller than the knob from claiming more
    // than there is.
    layout.textBoxBounds = bounds.removeFromTop (std::min (slider.getTextBoxHeight(), bounds.getHeight()));
    layout.sliderBounds = bounds;
    return layout;
}

namespace
{
// The caption's text height: six tenths of its row, never under 10 window pixels.
float captionTextHeight (const juce::Label& label)
{
    const auto* slider = label.findParentComponentOfClass<juce::Slider>();
    // A label outside a slider has no style to read and counts as window scale 1. A row 20 high
    // then gives text of 12, while a row 12 high would give 7.2 and is raised to 10.
    const float floor = 10.0f * (slider != nullptr ? KnobLookAndFeel::styleOf (*slider).windowScale : 1.0f);
    return std::max (0.6f * (float) label.getHeight(), floor);
}
} // namespace

juce::Font KnobLookAndFeel::getLabelFont (juce::Label& label) { return lightTextFont (captionTextHeight (label)); }

namespace
{
// The caption row: the bold name, then the value in a slot as wide as the widest value, the two
// centred together in the label.
struct CaptionLayout
{
    juce::String prefix, number, unit;
    juce::Font bold, light;
    float left, nameWidth, numberWidth, unitWidth, y, height;

    juce::Rectangle<float> valueSlot() const { return { left + nameWidth, y, numberWidth + unitWidth, height }; }
};

// Measures the slot from the style's widest value instead of the current text, so the name and the
// slot stay put while the value changes.
CaptionLayout captionLayout (const juce::Label& label)
{
    juce::String name, candidate;
    if (auto* slider = label.findParentComponentOfClass<juce::Slider>())
    {
        name = KnobLookAndFeel::styleOf (*slider).name;
        candidate = KnobLookAndFeel::styleOf (*slider).widestValue;
    }
    const auto bounds = label.getLocalBounds().toFloat();
    const float H = captionTextHeight (label);
    // Filled by position. The fonts have to be in place before any width can be measured, so the
    // four positions and widths start at zero and are set below.
    CaptionLayout c { name.isNotEmpty() ? name + " " : juce::String(),
                      {},
                      {},
                      boldTextFont (H),
                      lightTextFont (H),
                      0,
                      0,
                      0,
                      0,
                      bounds.getY(),
                      bounds.getHeight() };
    c.nameWidth = c.bold.getStringWidthFloat (c.prefix);
    const auto [candidateNumber, candidateUnit] = splitNumberAndUnit (candidate);
    std::tie (c.number, c.unit) = splitNumberAndUnit (label.getText());
    c.numberWidth = c.light.getStringWidthFloat (candidateNumber);
    // Without a widest value to measure, the slot takes the width of the current number and the
    // row then shifts as the number changes.
    if (c.numberWidth <= 0.0f)
        c.numberWidth = c.light.getStringWidthFloat (c.number);
    c.unitWidth = candidateUnit.isNotEmpty() ? c.light.getStringWidthFloat (" " + candidateUnit) : 0.0f;
    // Centres name and slot as one block: in a label 100 wide with widths of 30, 20 and 10, the
    // row starts at 20 and the slot covers 50 to 80.
    c.left = bounds.getX() + bounds.getWidth() / 2.0f - (c.nameWidth + c.numberWidth + c.unitWidth) / 2.0f;
    return c;
}
} // namespace

juce::Rectangle<float> KnobLookAndFeel::valueSlot (const juce::Label& label) { return captionLayout (label).valueSlot(); }

void KnobLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto c = captionLayout (label);
    const float y = c.y, h = c.height, I = c.nameWidth, M = c.numberWidth, Q = c.numberWidth + c.unitWidth;

    g.setColour (nameTextColour);
    g.setFont (c.bold);
    g.drawText (c.prefix, juce::Rectangle<float> (c.left, y, I, h), juce::Justification::centredLeft, true);

    // While the value is typed, its field covers the slot.
    if (label.isBeingEdited())
        return;
    g.setColour (valueTextColour);
    g.setFont (c.light);
    // A value without a unit may use the whole slot and starts right after the name. With a unit,
    // the number is pushed against the right end of its own part, so the unit stays in place
    // however many digits there are.
    if (c.unit.isEmpty())
        g.drawText (c.number, juce::Rectangle<float> (c.left + I, y, Q, h), juce::Justification::centredLeft, false);
    else
    {
        g.drawText (c.number, juce::Rectangle<float> (c.left + I, y, M, h), juce::Justification::centredRight, true);
        g.drawText (" " + c.unit, juce::Rectangle<float> (c.left + I + M, y, c.unitWidth, h), juce::Justification::centredLeft, true);
    }
}

juce::Label* KnobLookAndFeel::createSliderTextBox (juce::Slider&)
{
    // The slider that asked for the text box takes ownership of it.
    auto* label = new KnobValueLabel();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    label->setColour (juce::Label::textColourId, valueTextColour);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return label;
}

juce::String KnobLookAndFeel::grooveKey (float angle, float R, float u, float k, float fx, float fy, juce::Point<float> light)
{
    // Needs to include each input of renderGroove, or a cached groove would be shown for the wrong
    // conditions. Rounding to fixed decimals lets values that differ by less than the last digit
    // share an entry.
    return juce::String (angle, 6) + "|" + juce::String (R, 4) + "|" + juce::String (u, 5) + "|" + juce::String (k, 3) + "|" +
           juce::String (fx, 4) + "|" + juce::String (fy, 4) + "|" + juce::String (light.x, 4) + "," + juce::String (light.y, 4);
}

const KnobLookAndFeel::GrooveEntry& KnobLookAndFeel::grooveFor (float fx, float fy, float R, float angle, float u, float k)
{
    const auto key = grooveKey (angle, R, u, k, fx, fy, lightDirection);
    if (const auto hit = grooveIndex.find (key); hit != grooveIndex.end())
    {
        // Moving a list node leaves its iterator valid, so the copy stored in grooveIndex needs no
        // update.
        grooveOrder.splice (grooveOrder.begin(), grooveOrder, hit->second);
        return grooveOrder.front().second;
    }

    auto entry = renderGroove (fx, fy, R, angle, u, k, lightDirection);
    // Both images at 4 bytes per pixel plus a flat 256 for the entry itself: two 40 by 40 images
    // cost 13056. Adding and evicting use the same formula, which keeps grooveCacheBytes in step
    // with the list.
    auto costOf = [] (const GrooveEntry& e) {
        return (juce::int64) (e.dropImage.getWidth() * e.dropImage.getHeight() + e.innerImage.getWidth() * e.innerImage.getHeight()) * 4 +
               256;
    };
    const auto cost = costOf (entry);
    // Makes room before inserting, oldest first. An entry larger than the whole limit empties the
    // list and is still kept, so the function always has something to return.
    while (! grooveOrder.empty() && grooveCacheBytes + cost > grooveCacheLimit)
    {
        grooveCacheBytes -= costOf (grooveOrder.back().second);
        // The index goes first, since the key it needs lives in the list node removed on the next
        // line.
        grooveIndex.erase (grooveOrder.back().first);
        grooveOrder.pop_back();
    }
    grooveOrder.emplace_front (key, std::move (entry));
    grooveIndex[key] = grooveOrder.begin();
    grooveCacheBytes += cost;
    return grooveOrder.front().second;
}

void KnobLookAndFeel::paintSoftDrop (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, float thickness, float unit)
{
    const float k = physicalScale (g);
    // The centre is split into whole pixels and a fraction. Only the fraction enters the key, so
    // knobs at 50.5 and 120.5 share a groove; the whole part is added back in placement.
    const float floorX = std::floor (centre.x), floorY = std::floor (centre.y);
    const auto& entry = grooveFor (centre.x - floorX, centre.y - floorY, radius, angle, unit, k);
    const auto outline = makePointerPath (centre, radius, angle, thickness);
    const auto placement = juce::AffineTransform::scale (1.0f / entry.scale)
                               .translated ((float) entry.area.getX() + floorX, (float) entry.area.getY() + floorY);

    g.saveState();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);
    // The order matters: the drop shading goes under the pointer colour and may spread past its
    // outline, while the inner shading goes on top and is clipped to the outline. restoreState
    // removes that clip again.
    g.drawImageTransformed (entry.dropImage, placement);
    g.setColour (valueColour);
    g.fillPath (outline);
    g.reduceClipRegion (outline);
    g.drawImageTransformed (entry.innerImage, placement);
    g.restoreState();
}

// Outlines two circles and their common outer tangents, a tapered drop with its wide end towards
// the centre. For w = 3.2 the radii are 1.36 and about 0.52.
juce::Path KnobLookAndFeel::makePointerPath (juce::Point<float> centre, float R, float angle, float w)
{
    const juce::Point<float> dir { std::sin (angle), -std::cos (angle) };
    const float bigR = w * 0.5f * 0.85f, smallR = bigR * 0.38f;
    const auto big = centre + dir * (0.68f * R), small = centre + dir * (0.9f * R);
    // From here on angles are the usual ones from the x axis, as atan2 gives them, not the
    // clockwise-from-12 angle passed in.
    const float axis = std::atan2 (small.y - big.y, small.x - big.x);
    const float distance = big.getDistanceFrom (small);
    // How far the tangents lean because the radii differ. The limits keep asin defined and the
    // division finite when R is so small that the two centres coincide.
    const float spread = std::asin (std::clamp ((bigR - smallR) / std::max (distance, 1.0e-6f), -1.0f, 1.0f));
    const float pi = juce::MathConstants<float>::pi, halfPi = pi / 2.0f;
    // The outer tangents touch both circles where their normals lie at axis +/- (90 degrees - spread).
    const float t1 = axis + halfPi - spread, t2 = axis - halfPi + spread;
    auto at = [] (juce::Point<float> c, float r, float a) { return juce::Point<float> { c.x + r * std::cos (a), c.y + r * std::sin (a) }; };

    juce::Path p;
    p.startNewSubPath (at (small, smallR, t1));
    p.lineTo (at (big, bigR, t1));
    // Around the large circle's far side, from t1 to t2 going away from the small circle.
    const float bigSweep = 2.0f * pi - (t1 - t2);
    for (int i = 1; i <= 18; ++i)
        p.lineTo (at (big, bigR, t1 + bigSweep * (float) i / 18.0f));
    p.lineTo (at (small, smallR, t2));
    // Around the small circle's far side back to the start; the last step is the closing segment.
    const float smallSweep = t1 - t2;
    for (int i = 1; i < 18; ++i)
        p.lineTo (at (small, smallR, t2 + smallSweep * (float) i / 18.0f));
    p.closeSubPath();
    return p;
}

KnobLookAndFeel::GrooveEntry KnobLookAndFeel::renderGroove (float fx, float fy, float R, float angle, float u, float k,
                                                            juce::Point<float> light)
{
    const float sx = std::sin (angle), sy = -std::cos (angle);
    // The groove starts at the pointer's wide circle and runs to 0.96 R, past the narrow circle's
    // centre at 0.9 R, so its faded end lies beyond the tip.
    const float a = 0.68f * R, b = 0.96f * R;
    const float D = 0.85f * u, W = 2.7f * u;
    // The light's height above the cap in radians, about 40 degrees.
    const float elevation = 0.6981f;
    const float t40 = std::tan (elevation), c40 = std::cos (elevation), s40 = std::sin (elevation);
    const GrooveField h { fx, fy, sx, sy, std::cos (angle), std::sin (angle), a, b, D, W };

    // The horizontal distance a ray needs to climb out of the full depth, plus the half-width and
    // 2 spare pixels. It pads the image and also limits the shadow march; at u = 1 it is about
    // 5.7.
    const float m = D / t40 + W + 2.0f;
    const float ax = fx + sx * a, ay = fy + sy * a, bx = fx + sx * b, by = fy + sy * b;
    // Rounded outwards to whole logical pixels, so paintSoftDrop can place the images with integer
    // offsets.
    const auto area = juce::Rectangle<float>::leftTopRightBottom (std::min (ax, bx) - m, std::min (ay, by) - m, std::max (ax, bx) + m,
                                                                  std::max (ay, by) + m)
                          .getSmallestIntegerContainer();
    const int iw = std::max (1, juce::roundToInt ((float) area.getWidth() * k));
    const int ih = std::max (1, juce::roundToInt ((float) area.getHeight() * k));

    GrooveEntry e;
    e.area = area;
    e.scale = k;
    e.dropImage = juce::Image (juce::Image::ARGB, iw, ih, true);
    e.innerImage = juce::Image (juce::Image::ARGB, iw, ih, true);
    juce::Image::BitmapData drop (e.dropImage, juce::Image::BitmapData::readWrite);
    juce::Image::BitmapData inner (e.innerImage, juce::Image::BitmapData::readWrite);

    // Half an image pixel, so the slopes below are measured across exactly one image pixel at any
    // density.
    const float delta = 0.5f / k;
    const float Lx = c40 * light.x, Ly = c40 * light.y, Lz = s40;
    const float shadowNorm = 0.35f * D + 0.25f;

    // Only pixels within the groove's half-width of its axis can lie below the cap; the rest of the
    // area stays transparent, so the loops skip it.
    const float reach = W + 2.0f * delta;
    const int j0 = std::max (0, (int) std::floor ((std::min (ax, bx) - reach - (float) area.getX()) * k - 0.5f));
    const int j1 = std::min (iw, (int) std::ceil ((std::max (ax, bx) + reach - (float) area.getX()) * k + 0.5f));
    const int i0 = std::max (0, (int) std::floor ((std::min (ay, by) - reach - (float) area.getY()) * k - 0.5f));
    const int i1 = std::min (ih, (int) std::ceil ((std::max (ay, by) + reach - (float) area.getY()) * k + 0.5f));

    for (int i = i0; i < i1; ++i)
    {
        // Samples at pixel centres: at k = 2 the first row lies 0.25 logical pixels below the top
        // of the area.
        const float y = (float) area.getY() + ((float) i + 0.5f) / k;
        for (int j = j0; j < j1; ++j)
        {
            const float x = (float) area.getX() + ((float) j + 0.5f) / k;
            const float h0 = h (x, y);
            // Pixels on the flat cap stay transparent and skip the costly slope and shadow work.
            if (h0 > -0.0001f)
                continue;

            const float gx = (h (x + delta, y) - h (x - delta, y)) / (2.0f * delta);
            const float gy = (h (x, y + delta) - h (x, y - delta)) / (2.0f * delta);
            const float norm = std::sqrt (gx * gx + gy * gy + 1.0f);
            // The surface normal is (-gx, -gy, 1) divided by its length. Flat ground gives exactly
            // s40 and so no shade; slopes turned away from the light darken, and those facing it
            // are clamped to 0 instead of brightened.
            const float nDotL = (-gx * Lx - gy * Ly + Lz) / norm;
            const float shade = std::clamp (1.0f - nDotL / s40, 0.0f, 1.0f);

            // March towards the light. The field never rises above the cap, so once the ray is
            // above the cap nothing further can shade this pixel, and a full shadow cannot grow.
            float shadow = 0.0f;
            for (int step = 1;; ++step)
            {
                // Steps of 0.2 logical pixels. From a depth of 0.85 the ray gains about 0.168 per
                // step and clears the cap on the sixth, so five samples are taken at most at that
                // depth.
                const float sigma = 0.2f * (float) step;
                if (sigma >= m)
                    break;
                const float rayHeight = h0 + sigma * t40;
                if (rayHeight >= 0.0f || shadow >= 1.0f)
                    break;
                // How far the surface stands above the ray, relative to shadowNorm: a slight
                // overlap gives a partial shadow, which softens its edge. Negative values are
                // ignored by the max below.
                const float f = (h (x + sigma * light.x, y + sigma * light.y) - rayHeight) / shadowNorm;
                shadow = std::max (shadow, f);
            }
            shadow = std::clamp (shadow, 0.0f, 1.0f);

            const float depth = D > 0.0f ? -h0 / D : 0.0f;
            // The depth term darkens the groove floor even where the light reaches it. The upper
            // limits keep the shading translucent: 0.55 becomes an alpha of 140 and 0.45 one of
            // 115.
            const float dropAlpha = std::clamp (1.3f * shade + 0.4f * shadow + 0.15f * depth, 0.0f, 0.55f);
            const float innerAlpha = std::clamp (0.7f * shade + 0.4f * shadow, 0.0f, 0.45f);
            // The pixel format holds premultiplied colour; black is zero in all three channels at
            // any alpha, so just the alpha needs computing.
            if (dropAlpha > 0.0f)
                reinterpret_cast<juce::PixelARGB*> (drop.getPixelPointer (j, i))
                    ->setARGB ((juce::uint8) juce::roundToInt (dropAlpha * 255.0f), 0, 0, 0);
            if (innerAlpha > 0.0f)
                reinterpret_cast<juce::PixelARGB*> (inner.getPixelPointer (j, i))
                    ->setARGB ((juce::uint8) juce::roundToInt (innerAlpha * 255.0f), 0, 0, 0);
        }
    }
    return e;
}

KnobLookAndFeel::CapSource KnobCapF2Assets::lazySource (int pixelSize, const void* data, int size)
{
    KnobLookAndFeel::CapSource source;
    source.pixelSize = pixelSize;
    // Captures the pointer and not the bytes, so the data must outlive the source. The decoded
    // picture comes from JUCE's shared image cache, so several look-and-feel instances can use one
    // copy.
    source.load = [data, size] { return juce::ImageCache::getFromMemory (data, size); };
    return source;
}

std::vector<KnobLookAndFeel::CapSource> KnobCapF2Assets::embeddedSizes()
{
    // With pickCapImage's 1.05 limit these serve caps up to 105, 210 and 504 device pixels, and
    // the 960 one takes everything larger. Nothing is decoded here.
    return { lazySource (100, QuillforgeData::kapf2_100_png, QuillforgeData::kapf2_100_pngSize),
             lazySource (200, QuillforgeData::kapf2_200_png, QuillforgeData::kapf2_200_pngSize),
             lazySource (480, QuillforgeData::kapf2_480_png, QuillforgeData::kapf2_480_pngSize),
             lazySource (960, QuillforgeData::kapf2_960_png, QuillforgeData::kapf2_960_pngSize) };
}
} // namespace Quillforge
