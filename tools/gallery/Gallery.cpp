/*
 * Draws the widget kit and the plug-in window off screen into images. States builds real widgets
 * row by row in its constructor, puts each into the condition its caption names, and paints the
 * titles and captions itself. Fades are held by fixed clocks and the turning cube is advanced by
 * hand, so no real time has to pass. renderStates takes two snapshots of States, the first only to
 * set that cube going, while renderWindow opens the real editor on a fresh processor and takes
 * one.
 */
#include "Gallery.h"

#include "Editor/Layout/DesignLayout.h"
#include "Editor/ThudlanternEditor.h"
#include "Processor/ThudlanternProcessor.h"
#include "Processor/Parameters.h"
#include "gallery/ParameterHost.h"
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
struct GalleryParameters : Thudlantern::Tools::ParameterHost
{
    GalleryParameters() : ParameterHost (Thudlantern::createParameterLayout()) {}
};

// Shared by the look-and-feel in States and the plain one in renderStates, so that the two differ
// in pointer style alone.
void setUpLookAndFeel (KnobLookAndFeel& lnf)
{
    for (int diameter : { 140, 165, 200, 230 })
        lnf.addCapSources (diameter, KnobCapF2Assets::embeddedSizes());
    // The two components form a vector of length one (0.3447 + 0.6553 = 1), which a changed
    // direction should keep.
    lnf.setLightDirection (0.5871f, -0.8095f);
    lnf.setPointerStyle (1);
}

juce::Image decode (const void* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

// A fixed clock for flashes caught mid-fade.
Clock frozenAt (double ms)
{
    // The time is captured by value, so the clock goes on returning it after this function has
    // ended.
    return [ms] { return ms; };
}

// Pairs a widget with its caption. The pointer does not own: the widget belongs to States::owned.
struct Cell
{
    juce::Component* widget;
    juce::String caption;
};

struct States : juce::Component
{
    // The parameters and the look-and-feel are declared before the owned widgets, so they are
    // destroyed after the widgets that use them.
    GalleryParameters host;
    KnobLookAndFeel lnf { Palette::ink };
    juce::Image backdrop = decode (ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize);
    juce::OwnedArray<juce::Component> owned;
    juce::Array<Cell> cells;
    // Runs parallel to cells: captions[i] is the area for the text of cells[i], so both must be
    // added to together. rowTitles and rowY are paired in the same way.
    juce::Array<juce::Rectangle<int>> captions;
    juce::StringArray rowTitles;
    juce::Array<int> rowY;

    // Creates a widget, hands it to the owned array and shows it as a child. The returned
    // reference stays valid for as long as this component lives.
    template <typename T, typename... Args> T& make (Args&&... args)
    {
        auto* c = new T (std::forward<Args> (args)...);
        owned.add (c);
        addAndMakeVisible (c);
        return *c;
    }

    // Lays out one titled row and moves y on to the next. The pill row starts with y at 110: its
    // title is drawn there, the widgets at 136, the captions at 136 + 34 + 4 = 174, and y leaves
    // as 136 + 34 + 34 = 204.
    void row (const juce::String& title, std::initializer_list<std::pair<juce::Component*, juce::String>> items, int itemW, int itemH,
              int& y)
    {
        rowTitles.add (title);
        rowY.add (y);
        int x = 24;
        y += 26;
        for (auto& [widget, caption] : items)
        {
            // A widget that already has a width keeps it and is centred in its cell, while one
            // still at zero width fills the cell. The height is set to itemH in both cases.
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
        // The null name marks the A/B slot at index 2; the casts below rely on that slot being an
        // ABToggleButton and the others PillButtons.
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
            // Both edges are rounded, not the width, so each button ends exactly where the next
            // begins. At 396 wide the step is 66 and the buttons start at 24, 90, 156 and so on; a
            // width that does not divide evenly would still leave no gaps.
            const int bx = juce::roundToInt (24.0f + (float) i * w / 6.0f);
            const int bw = juce::roundToInt (24.0f + (float) (i + 1) * w / 6.0f) - bx;
            strip[i]->setBounds (bx, y, bw, (int) H);
            // The rectangle is the whole strip seen from the button's own origin: the second
            // button starts at 90, so its strip starts at 24 - 90 = -66. The flag after it is
            // false for the last button alone.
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
        // The flash is triggered while its clock reads 0, and the clock is then replaced by one
        // fixed at the hold time plus half the fade. Since that clock stands still, the flash
        // looks the same in both snapshots.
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
        // The same two-clock trick as in the strip, here stopped at 200 ms and combined with the
        // disabled state.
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
        // Switched off before the first paint, which is what starts a spin, so this cube shows its
        // on state at rest. cubeSpin is left as it is and gets turned in renderStates.
        cubeOn.spinOnSwitchOn = false;
        auto& cubeSpin = make<CubeToggle> ("sync release", 0.68f, 0.6666667f);
        cubeSpin.setToggleState (true, juce::dontSendNotification);
        spinning = &cubeSpin;
        auto& cubeLong = make<CubeToggle> ("a caption far too long", 0.68f, 0.6666667f);
        row ("cube toggles",
             { { &cubeOff, "off" }, { &cubeOn, "on" }, { &cubeSpin, "spinning (mid-turn)" }, { &cubeLong, "long caption shrinks" } }, 110,
             85, y);

        // Builds a knob for a real parameter. A diameter of 0 leaves the cap size in the style
        // untouched, which gives the cell that shows the fallback disc.
        auto knob = [&] (const char* name, const char* id, const char* unit, int decimals, double value, int diameter) -> KnobSlider&
        {
            auto& k = make<KnobSlider>();
            configureKnob (k, *this, lnf, host.tree, name, id, unit, decimals);
            // Takes over only the ends of the parameter's range, without its step or skew, so the
            // shown value is not snapped and the travel is linear. This has to come before
            // setValue, because a slider clamps a value to the range it has at that moment.
            if (auto* p = host.tree.getParameter (id))
                k.setNormalisableRange ({ p->getNormalisableRange().start, p->getNormalisableRange().end });
            k.setValue (value, juce::dontSendNotification);
            if (diameter > 0)
                k.style.capDesignDiameter = diameter;
            k.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 150, 30);
            k.setSize (150, 170);
            k.updateText();
            return k;
        };
        auto& kMin = knob ("depth", "depth", "dB", 1, 0.0, 165);
        auto& kMid = knob ("depth", "depth", "dB", 1, 28.0, 165);
        auto& kBip = knob ("finetune", "tune", "st", 2, 0.0, 140);
        kBip.style.bipolar = true;
        auto& kBipNeg = knob ("finetune", "tune", "st", 2, -0.6, 140);
        kBipNeg.style.bipolar = true;
        auto& kSeven = knob ("slope", "slope", "%", 1, 64.0, 140);
        kSeven.style.majorTickCount = 7;
        auto& kFallback = knob ("attack", "attack", "ms", 1, 12.0, 0);
        auto& kLine = knob ("release", "release", "ms", 1, 200.0, 200);
        lineKnob = &kLine;
        auto& kTyping = knob ("attack", "attack", "ms", 1, 12.0, 165);
        row ("knobs",
             { { &kMin, "at the start: no arc" },
               { &kMid, "unipolar" },
               { &kBip, "bipolar at 0" },
               { &kBipNeg, "bipolar below 0" },
               { &kSeven, "7 major ticks" },
               { &kFallback, "no cap: fallback disc" },
               { &kLine, "plain pointer" },
               { &kTyping, "typing a value" } },
             150, 170, y);
        // Runs once the styles and bounds are final. The owned array holds buttons and cubes as
        // well, hence the cast.
        for (auto* c : owned)
            if (auto* k = dynamic_cast<KnobSlider*> (c))
                k->updateText();
        // Opened after the last updateText, because setting a label's text closes its editor.
        if (auto* label = kTyping.getValueLabel())
            label->showEditor();

        // Fits the knob row, the widest one: a left margin of 24 plus eight cells of 150 with a
        // gap of 14 after each, 1336 in all. By now y is below the last row.
        setSize (24 + 8 * 164, y);
    }

    // Detaches the knobs while they and the look-and-feel both still exist.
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
        // The first four numbers are the target, the last four the source area in the image, which
        // is stretched to fill the component whatever its height.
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

    // Set in the constructor for renderStates, which has to reach these two widgets; both are
    // owned by the array above.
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
    // The ticks are called directly because no message loop runs between the two snapshots, so a
    // timer would not fire by itself.
    for (int i = 0; i < 9; ++i)
        states.spinning->timerCallback();
    // A look-and-feel of its own for the plain pointer.
    KnobLookAndFeel plain { Palette::ink };
    setUpLookAndFeel (plain);
    // Has to follow setUpLookAndFeel, which sets the style to 1.
    plain.setPointerStyle (0);
    states.lineKnob->setLookAndFeel (&plain);
    auto image = snapshot (states, scale);
    // plain is declared after states and so is destroyed first. Without this reset the knob would
    // still refer to it when the destructor of States runs.
    states.lineKnob->setLookAndFeel (nullptr);
    return image;
}

juce::Image renderWindow (float scale)
{
    // The real window on a processor at rest: no settings file, no screen, no frames.
    ThudlanternProcessor processor;
    // Declared after the processor it refers to, so that it is destroyed before it.
    ThudlanternEditor editor (processor, { juce::File(), {}, false });
    // The layout stays at the design size at any scale; the scale only changes how many pixels the
    // snapshot has.
    editor.setSize ((int) L::designWidth, (int) L::designHeight);
    return snapshot (editor, scale);
}
} // namespace Gallery
