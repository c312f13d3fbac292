#pragma once

#include "Quillforge/Kit/Knob/KnobStyle.h"
#include "Quillforge/Kit/Style/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <list>
#include <map>
#include <vector>

namespace Quillforge
{
// Draws the knobs and their captions. A knob is drawn in layers: 101 scale ticks, the value arc
// over a dark track, a pre-rendered cap picked by the knob's design diameter and the screen's
// pixel density, a pointer carved into the cap as a shaded groove, and numerals at both scale
// ends. Per-knob design values come from the knob's KnobStyle.
// Message thread only; the caches are not shared between instances.
class KnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // One pre-rendered cap picture at one size, decoded on first use.
    struct CapSource
    {
        int pixelSize = 0;
        std::function<juce::Image()> load;
        juce::Image image;
        bool loaded = false; // set once `load` ran, also when it gave a null image: no retry
    };

    // The two shading images of one pointer groove.
    struct GrooveEntry
    {
        juce::Image dropImage, innerImage;
        juce::Rectangle<int> area; // logical pixels, relative to the knob centre rounded down
        float scale = 1.0f;        // image pixels per logical pixel
    };

    struct Tick
    {
        float angleDegrees; // clockwise from 12 o'clock
        bool major;
    };

    explicit KnobLookAndFeel (juce::Colour tickColour);
    ~KnobLookAndFeel() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    // The value's text box: a KnobValueLabel, whose typing field looks like the panel.
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // Where a knob's caption row puts its value (number and unit), in the label's coordinates: the
    // slot sized for the widest value, right of the bold name.
    static juce::Rectangle<float> valueSlot (const juce::Label&);
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // Replaces the caps of one design diameter; sources are kept sorted by pixel size.
    void addCapSources (int designDiameter, std::vector<CapSource> sources);
    // 0 draws the pointer as a plain line, 1 carves it as a groove.
    void setPointerStyle (int style) { pointerStyle = style; }
    // Towards the light, in the screen plane with y down; normalised unless it is (nearly) zero.
    void setLightDirection (float x, float y);
    juce::Point<float> getLightDirection() const { return lightDirection; }

    // The cap for a knob of diameter `d` logical pixels on a screen of `physicalScale`; loads it on
    // first use. Null when the knob has no cap set or its picture does not decode.
    juce::Image pickCapImage (int designDiameter, float physicalScale, float d);

    // The style of a KnobSlider; the default style for any other slider.
    static const KnobStyle& styleOf (const juce::Slider&);

    // The scale ticks for a major tick count (KnobStyle::majorTickCount).
    static std::vector<Tick> tickLayout (int majorTickCount);

    // The groove images, computed per pixel; pure, so equal inputs give equal pixels.
    static GrooveEntry renderGroove (float fx, float fy, float R, float angle, float u, float k, juce::Point<float> light);
    static juce::Path makePointerPath (juce::Point<float> centre, float R, float angle, float thickness);
    static juce::String grooveKey (float angle, float R, float u, float k, float fx, float fy, juce::Point<float> light);

    // Groove cache, for inspection.
    size_t grooveCacheEntries() const { return grooveOrder.size(); }
    juce::int64 grooveCacheBytesUsed() const { return grooveCacheBytes; }
    bool grooveCacheContains (const juce::String& key) const { return grooveIndex.count (key) != 0; }
    static constexpr juce::int64 grooveCacheLimit = 8 * 1024 * 1024;

    // Finds or renders a groove entry, moving it to the front of the cache.
    const GrooveEntry& grooveFor (float fx, float fy, float R, float angle, float u, float k);

    // Whether the parts of a knob that do not follow its value (the tick ring and track, the cap
    // and the numerals) are kept as pictures; off, every paint draws them afresh (the reference
    // the cached pictures are compared with).
    void setLayerCaching (bool on)
    {
        layerCaching = on;
        layerCache.clear();
        askedOnce.clear();
    }
    size_t layerCacheEntries() const { return layerCache.size(); }

private:
    // A knob's still parts at one size, pixel density and style, in device pixels covering the
    // whole knob component.
    struct Layer
    {
        juce::Image image;       // null: nothing to draw
        juce::Point<int> origin; // where it goes, in device pixels from the knob's corner
    };
    struct Layers
    {
        int density = 1;
        Layer ring, cap;
    };
    struct LayerKey
    {
        juce::Point<int> size;
        juce::Rectangle<int> face;
        int density, majorTickCount, capDesignDiameter;
        bool bipolar;
        float faceScale, windowScale, numeralDiameter;
        juce::String minNumeral, maxNumeral;
        bool operator== (const LayerKey&) const;
    };
    // Null when the layers cannot be composited 1:1 (a fractional pixel density) or caching is off.
    const Layers* layersFor (juce::Graphics&, const juce::Slider&, const KnobStyle&, juce::Rectangle<int> face);
    void paintRing (juce::Graphics&, const KnobStyle&, int x, int y, int width, int height);
    void paintCapAndNumerals (juce::Graphics&, const KnobStyle&, int x, int y, int width, int height);
    void paintSoftDrop (juce::Graphics&, juce::Point<float> centre, float radius, float angle, float thickness, float unit);

    // Design diameter -> caps ascending by pixel size.
    std::map<int, std::vector<CapSource>> capSets;
    int pointerStyle = 0;
    juce::Point<float> lightDirection { -0.70710677f, -0.70710677f };

    // Least recently used first at the back. Keyed by angle, radius, unit, pixel density, the
    // centre's sub-pixel phase and the light; bounded to grooveCacheLimit bytes of images.
    using GrooveList = std::list<std::pair<juce::String, GrooveEntry>>;
    GrooveList grooveOrder;
    std::map<juce::String, GrooveList::iterator> grooveIndex;
    juce::int64 grooveCacheBytes = 0;

    // Most recently used first; a window's knobs at its size and one size before it fit.
    static constexpr size_t layerCacheLimit = 24;
    std::list<std::pair<LayerKey, Layers>> layerCache;
    // Keys asked for once and not kept: a size is kept only when it is painted a second time, so
    // the steps of a resize, each painted once, draw afresh instead of making pictures for nothing.
    // Most recent first, as many as the cache holds.
    std::list<LayerKey> askedOnce;
    bool layerCaching = true;

    juce::Colour tickColour;
    const juce::Colour capFallbackColour { Palette::capFallback }, trackColour { Palette::knobTrack }, valueColour { Palette::ink },
        nameTextColour { Palette::ink }, valueTextColour { Palette::ink };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobLookAndFeel)
};

// Cap sources backed by embedded PNG data, decoded through the image cache on first use.
struct KnobCapF2Assets
{
    static KnobLookAndFeel::CapSource lazySource (int pixelSize, const void* data, int size);

    // The embedded cap in every size it ships in (100, 200, 480 and 960 pixels).
    static std::vector<KnobLookAndFeel::CapSource> embeddedSizes();
};
} // namespace Quillforge
