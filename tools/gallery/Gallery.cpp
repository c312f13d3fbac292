#include "Gallery.h"

#include "Editor/Layout/DesignLayout.h"
#include "Editor/Layout/TopRowGeometry.h"
#include "Processor/Parameters.h"
#include "support/ParameterHost.h"
#include "Quillforge/Buttons/CubeToggle.h"
#include "Quillforge/Buttons/SegmentButtons.h"
#include "Quillforge/Fonts/CoreFontCache.h"
#include "Quillforge/Knob/KnobSlider.h"
#include "Quillforge/Panel/RenderedPanel.h"
#include "QuillforgeData.h"
#include "ThudlanternData.h"

namespace Gallery
{
namespace L = Thudlantern::Layout;
using namespace Quillforge;

namespace
{
// The real parameter set, so knobs show real ranges and texts.
struct GalleryParameters : Thudlantern::Testing::ParameterHost
{
    GalleryParameters() : ParameterHost (Thudlantern::createParameterLayout()) {}
};

void setUpLookAndFeel (KnobLookAndFeel& lnf)
{
    for (int diameter : { 140, 165, 200, 230 })
        lnf.addCapSources (diameter,
                           { KnobCapF2Assets::lazySource (100, QuillforgeData::kapf2_100_png, QuillforgeData::kapf2_100_pngSize),
                             KnobCapF2Assets::lazySource (200, QuillforgeData::kapf2_200_png, QuillforgeData::kapf2_200_pngSize),
                             KnobCapF2Assets::lazySource (480, QuillforgeData::kapf2_480_png, QuillforgeData::kapf2_480_pngSize),
                             KnobCapF2Assets::lazySource (960, QuillforgeData::kapf2_960_png, QuillforgeData::kapf2_960_pngSize) });
    lnf.setLightDirection (0.5871f, -0.8095f);
    lnf.setPointerStyle (1);
}

juce::Image decode (const void* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

juce::Rectangle<int> place (float x, float y, float w, float h)
{
    return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
}

// A fixed clock for flashes caught mid-fade.
Clock frozenAt (double ms)
{
    return [ms] { return ms; };
}

struct Window : juce::Component
{
    GalleryParameters host;
    KnobLookAndFeel lnf { Palette::ink };
    RenderedPanel panel;
    std::unique_ptr<juce::Drawable> productLogo, makerLogo;
    KnobSlider tune, depth, width, slope, attack, release;
    SmallKnobSlider hpf, length;
    PillButton undo { "undo", false }, redo { "redo", false }, copy { "copy", false }, delta { "delta", false }, bypass { "bypass", false };
    ABToggleButton ab;
    CubeToggle sync { "sync release", 0.68f, 0.6666667f }, maxToggle { "max a/b", 0.68f, 0.6666667f };

    Window()
    {
        setUpLookAndFeel (lnf);
        panel.start ((int) L::designWidth, (int) L::designHeight,
                     [] { return decode (ThudlanternData::paneel_1x_png, ThudlanternData::paneel_1x_pngSize); },
                     [] { return decode (ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize); }, this);
        productLogo =
            juce::Drawable::createFromImageData (ThudlanternData::thudlantern_logo_svg, (size_t) ThudlanternData::thudlantern_logo_svgSize);
        makerLogo =
            juce::Drawable::createFromImageData (QuillforgeData::logo_quillforge_svg, (size_t) QuillforgeData::logo_quillforge_svgSize);
        addAndMakeVisible (*productLogo);
        addAndMakeVisible (*makerLogo);

        struct Spec
        {
            KnobSlider* knob;
            const char *name, *id, *unit;
            int decimals;
            float value;
        };
        for (const auto& s :
             { Spec { &tune, "finetune", "tune", "st", 2, -0.18f }, Spec { &depth, "depth", "depth", "dB", 1, 14.5f },
               Spec { &width, "width", "width", "Q", 2, 3.2f }, Spec { &slope, "slope", "slope", "%", 1, 35.0f },
               Spec { &attack, "attack", "attack", "ms", 1, 4.0f }, Spec { &release, "release", "release", "ms", 1, 120.0f },
               Spec { &hpf, "hpf", "hpf", "Hz", 0, 40.0f }, Spec { &length, "length", "length", "%", 0, 80.0f } })
        {
            configureKnob (*s.knob, *this, lnf, host.tree, s.name, s.id, s.unit, s.decimals);
            if (auto* p = host.tree.getParameter (s.id))
                s.knob->setNormalisableRange (
                    juce::NormalisableRange<double> (p->getNormalisableRange().start, p->getNormalisableRange().end));
            s.knob->setValue (s.value, juce::dontSendNotification);
        }
        tune.getProperties().set ("isBipolar", true);
        width.getProperties().set ("minNumeralText", "8");
        width.getProperties().set ("maxNumeralText", "0.5");
        width.textFromValueFunction = [] (double v) { return juce::String (8.5 - v, 2) + " Q"; };
        hpf.textFromValueFunction = [] (double v) { return v < 1 ? juce::String ("off") : juce::String (juce::roundToInt (v)) + " Hz"; };
        hpf.getProperties().set ("majorTickCount", 16);
        for (auto* k : { &hpf, &length })
        {
            k->getProperties().set ("knobScale", 0.5857142806053162);
            k->getProperties().set ("knobDesignDiameter", 140);
        }
        tune.getProperties().set ("knobDesignDiameter", 140);
        slope.getProperties().set ("knobDesignDiameter", 140);
        attack.getProperties().set ("knobDesignDiameter", 165);
        width.getProperties().set ("knobDesignDiameter", 165);
        release.getProperties().set ("knobDesignDiameter", 200);
        depth.getProperties().set ("knobDesignDiameter", 230);
        for (KnobSlider* k : { &tune, &depth, &width, &slope, &attack, &release, (KnobSlider*) &hpf, (KnobSlider*) &length })
            k->updateText();

        for (juce::Button* b : { (juce::Button*) &undo, (juce::Button*) &redo, (juce::Button*) &ab, (juce::Button*) &copy,
                                 (juce::Button*) &delta, (juce::Button*) &bypass })
            addAndMakeVisible (*b);
        redo.setEnabled (false);
        bypass.lit = false;
        delta.lit = true;
        addAndMakeVisible (sync);
        addAndMakeVisible (maxToggle);
        maxToggle.setToggleState (true, juce::dontSendNotification);
        maxToggle.spinOnSwitchOn = false;
        setSize ((int) L::designWidth, (int) L::designHeight);
    }

    ~Window() override
    {
        for (auto* k : { &tune, &depth, &width, &slope, &attack, &release, (KnobSlider*) &hpf, (KnobSlider*) &length })
            k->setLookAndFeel (nullptr);
    }

    void resized() override
    {
        const float s = (float) getWidth() / L::designWidth;
        productLogo->setTransformToFit (
            place (L::productLogo.x * s, L::productLogo.y * s, L::productLogo.w * s, L::productLogo.h * s).toFloat(),
            juce::RectanglePlacement::centred);
        makerLogo->setTransformToFit (place (L::makerLogo.x * s, L::makerLogo.y * s, L::makerLogo.w * s, L::makerLogo.h * s).toFloat(),
                                      juce::RectanglePlacement::centred);
        const std::pair<KnobSlider*, L::LargeKnob> large[] = { { &tune, L::tuneKnob },   { &depth, L::depthKnob },
                                                               { &slope, L::slopeKnob }, { &attack, L::attackKnob },
                                                               { &width, L::widthKnob }, { &release, L::releaseKnob } };
        for (auto& [knob, layout] : large)
        {
            const auto b = L::largeKnobBounds (layout);
            knob->setBounds (place (b.x * s, b.y * s, b.w * s, b.h * s));
            knob->setTextBoxStyle (juce::Slider::TextBoxAbove, false, (int) (s * b.w), (int) (s * 36.0f));
        }
        int i = 0;
        for (auto* knob : { &hpf, &length })
        {
            const auto b = L::smallKnobBounds (L::smallKnobCentresX[(size_t) i++]);
            knob->setBounds (place (b.x * s, b.y * s, b.w * s, b.h * s));
            knob->setTextBoxStyle (juce::Slider::TextBoxAbove, false, (int) (s * 150.0f), (int) (s * 36.0f));
            knob->getProperties().set ("numeralDiameter", 140.0 * s);
            knob->labelHitHalfWidth = 60.0f * s;
        }

        const auto row = L::topRowGeometry (L::statusRow.w * s, L::statusRow.h * s, s);
        const float x0 = L::statusRow.x * s + row.buttonArea.getX(), w = row.buttonArea.getWidth(), H = L::statusRow.h * s;
        juce::Button* buttons[] = { &undo, &redo, &ab, &copy, &delta, &bypass };
        for (int b = 0; b < 6; ++b)
        {
            const int bx = juce::roundToInt (x0 + (float) b * w / 6.0f);
            const int bw = juce::roundToInt (x0 + (float) (b + 1) * w / 6.0f) - bx;
            buttons[b]->setBounds (bx, juce::roundToInt (L::statusRow.y * s), bw, juce::roundToInt (H));
            const SegmentShape shape { { x0 - (float) bx, 0.0f, w, H }, b < 5, true };
            if (auto* pill = dynamic_cast<PillButton*> (buttons[b]))
            {
                pill->segment = shape;
                pill->segmentMode = true;
                pill->unit = s;
            }
            else
            {
                ab.segment = shape;
                ab.unit = s;
            }
        }
        sync.setBounds (place (L::syncToggle.x * s, L::syncToggle.y * s, L::syncToggle.w * s, L::syncToggle.h * s));
        maxToggle.setBounds (place (L::maxToggle.x * s, L::maxToggle.y * s, L::maxToggle.w * s, L::maxToggle.h * s));
    }

    void paint (juce::Graphics& g) override { panel.draw (g, getLocalBounds(), { getWidth(), getHeight() }); }

    // What the status row draws over the panel's troughs, for the picture.
    void paintOverChildren (juce::Graphics& g) override
    {
        const float s = (float) getWidth() / L::designWidth;
        const auto row = L::topRowGeometry (L::statusRow.w * s, L::statusRow.h * s, s);
        const auto origin = juce::Point<float> (L::statusRow.x * s, L::statusRow.y * s);
        g.setFont (boldTextFont (16.0f * s));
        g.setColour (Palette::ink);
        g.drawText ("kick", juce::Rectangle<float> (origin.x, origin.y + row.kickBar.getY(), row.labelColumnWidth, row.kickBar.getHeight()),
                    juce::Justification::centredLeft);
        g.drawText ("bass", juce::Rectangle<float> (origin.x, origin.y + row.bassBar.getY(), row.labelColumnWidth, row.bassBar.getHeight()),
                    juce::Justification::centredLeft);
        auto kick = row.kickBar.translated (origin.x, origin.y);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd98c5f).withAlpha (0.3f), kick.getX(), 0,
                                                 juce::Colour (0xffd98c5f).withAlpha (0.78f), kick.getRight(), 0, false));
        g.fillRoundedRectangle (kick.withWidth (kick.getWidth() * 0.72f), 2.5f * s);
        auto bass = row.bassBar.translated (origin.x, origin.y);
        g.setColour (juce::Colour (0xff24448a).withAlpha (0.7f));
        g.fillRoundedRectangle (bass.withWidth (bass.getWidth() * 0.55f), 2.5f * s);
        const auto block = row.headroomBlock.translated (origin.x, origin.y);
        g.setColour (Palette::ink);
        g.setFont (boldTextFont (row.valueSize));
        g.drawText ("+2.4", block.withTrimmedBottom (block.getHeight() * 0.3f), juce::Justification::centred);
        g.setColour (juce::Colour (0xff7d756c));
        auto label = boldTextFont (row.labelSize);
        label.setExtraKerningFactor (0.04f);
        g.setFont (label);
        g.drawText ("HEADROOM", block.withTrimmedTop (block.getHeight() * 0.68f), juce::Justification::centred);
    }
};

struct Cell
{
    juce::Component* widget;
    juce::String caption;
};

struct States : juce::Component
{
    GalleryParameters host;
    KnobLookAndFeel lnf { Palette::ink };
    juce::Image backdrop = decode (ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize);
    juce::OwnedArray<juce::Component> owned;
    juce::Array<Cell> cells;
    juce::Array<juce::Rectangle<int>> captions;
    juce::StringArray rowTitles;
    juce::Array<int> rowY;

    template <typename T, typename... Args> T& make (Args&&... args)
    {
        auto* c = new T (std::forward<Args> (args)...);
        owned.add (c);
        addAndMakeVisible (c);
        return *c;
    }

    void row (const juce::String& title, std::initializer_list<std::pair<juce::Component*, juce::String>> items, int itemW, int itemH,
              int& y)
    {
        rowTitles.add (title);
        rowY.add (y);
        int x = 24;
        y += 26;
        for (auto& [widget, caption] : items)
        {
            const int w = widget->getWidth() > 0 ? widget->getWidth() : itemW;
            widget->setBounds (x + (itemW - w) / 2, y, w, itemH);
            captions.add ({ x, y + itemH + 4, itemW, 16 });
            cells.add ({ widget, caption });
            x += itemW + 14;
        }
        y += itemH + 34;
    }

    States()
    {
        setUpLookAndFeel (lnf);
        int y = 16;

        // The six-button strip as the top row builds it, in different states.
        const float H = 38.0f, w = 396.0f;
        juce::Button* strip[6];
        const char* names[] = { "undo", "redo", nullptr, "copy", "delta", "bypass" };
        for (int i = 0; i < 6; ++i)
        {
            if (names[i] == nullptr)
                strip[i] = &make<ABToggleButton>();
            else
                strip[i] = &make<PillButton> (names[i], false);
        }
        rowTitles.add ("segment strip: normal, disabled, slot b, hover, lit, flash half faded");
        rowY.add (y);
        y += 26;
        for (int i = 0; i < 6; ++i)
        {
            const int bx = juce::roundToInt (24.0f + (float) i * w / 6.0f);
            const int bw = juce::roundToInt (24.0f + (float) (i + 1) * w / 6.0f) - bx;
            strip[i]->setBounds (bx, y, bw, (int) H);
            const SegmentShape shape { { 24.0f - (float) bx, 0.0f, w, H }, i < 5, false };
            if (auto* pill = dynamic_cast<PillButton*> (strip[i]))
            {
                pill->segment = shape;
                pill->segmentMode = true;
            }
            else
                static_cast<ABToggleButton*> (strip[i])->segment = shape;
        }
        strip[1]->setEnabled (false);
        static_cast<ABToggleButton*> (strip[2])->showingA = false;
        strip[3]->setState (juce::Button::buttonOver);
        static_cast<PillButton*> (strip[4])->lit = true;
        auto& fading = *static_cast<PillButton*> (strip[5]);
        fading.flash.setClock (frozenAt (0.0));
        fading.flash.trigger();
        fading.flash.setClock (frozenAt (SegmentStyle::ClickFlash::holdMs + SegmentStyle::ClickFlash::fadeMs / 2));
        y += (int) H + 30;

        auto& pillLit = make<PillButton> ("lit", true);
        auto& pillOff = make<PillButton> ("unlit", false);
        auto& pillHover = make<PillButton> ("hover", false);
        pillHover.setState (juce::Button::buttonOver);
        auto& pillDown = make<PillButton> ("down", true);
        pillDown.setState (juce::Button::buttonDown);
        auto& pillDisabled = make<PillButton> ("disabled", false);
        pillDisabled.setEnabled (false);
        row ("pill buttons",
             { { &pillLit, "lit" },
               { &pillOff, "unlit" },
               { &pillHover, "hover" },
               { &pillDown, "lit, pressed" },
               { &pillDisabled, "disabled" } },
             110, 34, y);

        auto& adNormal = make<AutoDetectButton>();
        auto& adHover = make<AutoDetectButton>();
        adHover.setState (juce::Button::buttonOver);
        auto& adFlash = make<AutoDetectButton>();
        adFlash.setState (juce::Button::buttonDown);
        auto& adDisabled = make<AutoDetectButton>();
        adDisabled.setEnabled (false);
        auto& adDisabledFlash = make<AutoDetectButton>();
        adDisabledFlash.flash.setClock (frozenAt (0.0));
        adDisabledFlash.flash.trigger();
        adDisabledFlash.flash.setClock (frozenAt (200.0));
        adDisabledFlash.setEnabled (false);
        row ("auto-detect",
             { { &adNormal, "normal" },
               { &adHover, "hover" },
               { &adFlash, "pressed" },
               { &adDisabled, "disabled" },
               { &adDisabledFlash, "disabled, flash fading" } },
             150, 36, y);

        auto& spSub = make<SubPunchButton>();
        auto& spPunch = make<SubPunchButton>();
        spPunch.punchSelected = true;
        auto& spHover = make<SubPunchButton>();
        spHover.setState (juce::Button::buttonOver);
        auto& spFlash = make<SubPunchButton>();
        spFlash.flash.setClock (frozenAt (0.0));
        spFlash.flash.trigger();
        spFlash.flash.setClock (frozenAt (100.0));
        auto& spDisabled = make<SubPunchButton>();
        spDisabled.setEnabled (false);
        row ("sub / punch selector",
             { { &spSub, "sub" }, { &spPunch, "punch" }, { &spHover, "hover" }, { &spFlash, "flash" }, { &spDisabled, "disabled" } }, 150,
             36, y);

        auto& cubeOff = make<CubeToggle> ("sync release", 0.68f, 0.6666667f);
        auto& cubeOn = make<CubeToggle> ("max a/b", 0.68f, 0.6666667f);
        cubeOn.setToggleState (true, juce::dontSendNotification);
        cubeOn.spinOnSwitchOn = false;
        auto& cubeSpin = make<CubeToggle> ("sync release", 0.68f, 0.6666667f);
        cubeSpin.setToggleState (true, juce::dontSendNotification);
        spinning = &cubeSpin;
        auto& cubeLong = make<CubeToggle> ("a caption far too long", 0.68f, 0.6666667f);
        row ("cube toggles",
             { { &cubeOff, "off" }, { &cubeOn, "on" }, { &cubeSpin, "spinning (mid-turn)" }, { &cubeLong, "long caption shrinks" } }, 110,
             85, y);

        auto knob = [&] (const char* name, const char* id, const char* unit, int decimals, double value, int diameter) -> KnobSlider&
        {
            auto& k = make<KnobSlider>();
            configureKnob (k, *this, lnf, host.tree, name, id, unit, decimals);
            if (auto* p = host.tree.getParameter (id))
                k.setNormalisableRange ({ p->getNormalisableRange().start, p->getNormalisableRange().end });
            k.setValue (value, juce::dontSendNotification);
            if (diameter > 0)
                k.getProperties().set ("knobDesignDiameter", diameter);
            k.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 150, 30);
            k.setSize (150, 170);
            k.updateText();
            return k;
        };
        auto& kMin = knob ("depth", "depth", "dB", 1, 0.0, 165);
        auto& kMid = knob ("depth", "depth", "dB", 1, 28.0, 165);
        auto& kBip = knob ("finetune", "tune", "st", 2, 0.0, 140);
        kBip.getProperties().set ("isBipolar", true);
        auto& kBipNeg = knob ("finetune", "tune", "st", 2, -0.6, 140);
        kBipNeg.getProperties().set ("isBipolar", true);
        auto& kSeven = knob ("slope", "slope", "%", 1, 64.0, 140);
        kSeven.getProperties().set ("majorTickCount", 7);
        auto& kFallback = knob ("attack", "attack", "ms", 1, 12.0, 0);
        auto& kLine = knob ("release", "release", "ms", 1, 200.0, 200);
        lineKnob = &kLine;
        row ("knobs",
             { { &kMin, "at the start: no arc" },
               { &kMid, "unipolar" },
               { &kBip, "bipolar at 0" },
               { &kBipNeg, "bipolar below 0" },
               { &kSeven, "7 major ticks" },
               { &kFallback, "no cap: fallback disc" },
               { &kLine, "plain pointer" } },
             150, 170, y);
        for (auto* c : owned)
            if (auto* k = dynamic_cast<KnobSlider*> (c))
                k->updateText();

        setSize (24 + 7 * 164, y);
    }

    ~States() override
    {
        for (auto* c : owned)
            if (auto* k = dynamic_cast<KnobSlider*> (c))
                k->setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        // A quiet stretch of the panel's own walnut (below the screen, left of the knobs) as the backdrop.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (backdrop, 0, 0, getWidth(), getHeight(), 50, 1100, 1640, 962);
        g.fillAll (juce::Colours::black.withAlpha (0.25f));
        g.setColour (Palette::ink);
        g.setFont (boldTextFont (15.0f));
        for (int i = 0; i < rowTitles.size(); ++i)
            g.drawText (rowTitles[i], 24, rowY[i], getWidth() - 48, 20, juce::Justification::centredLeft);
        g.setFont (lightTextFont (12.5f));
        g.setColour (Palette::ink.withAlpha (0.8f));
        for (int i = 0; i < cells.size(); ++i)
            g.drawText (cells[i].caption, captions[i], juce::Justification::centredTop);
    }

    CubeToggle* spinning = nullptr;
    KnobSlider* lineKnob = nullptr;
};

juce::Image snapshot (juce::Component& c, float scale) { return c.createComponentSnapshot (c.getLocalBounds(), true, scale); }
} // namespace

juce::Image renderStates (float scale)
{
    States states;
    // Catch one cube in mid-spin: a first paint starts it, timer ticks turn it.
    snapshot (states, scale);
    for (int i = 0; i < 9; ++i)
        states.spinning->timerCallback();
    // A look-and-feel of its own for the plain pointer.
    KnobLookAndFeel plain { Palette::ink };
    setUpLookAndFeel (plain);
    plain.setPointerStyle (0);
    states.lineKnob->setLookAndFeel (&plain);
    auto image = snapshot (states, scale);
    states.lineKnob->setLookAndFeel (nullptr);
    return image;
}

juce::Image renderWindow (float scale)
{
    Window window;
    return snapshot (window, scale);
}
} // namespace Gallery
