#include "Editor/ThudlanternEditor.h"

#include "Editor/Layout/DesignLayout.h"
#include "Editor/Timing/DivisionText.h"
#include "Editor/Timing/SyncDivision.h"
#include "Editor/Window/UiSettings.h"
#include "Editor/Window/WindowGeometry.h"
#include "Processor/ParameterIds.h"
#include "Processor/Parameters.h"
#include "Processor/ThudlanternProcessor.h"
#include "QuillforgeData.h"
#include "ThudlanternData.h"

namespace
{
namespace L = Thudlantern::Layout;
namespace W = Thudlantern::Window;
namespace id = Thudlantern::ParamIds;

// The panel's loader thread decodes these: not through the framework's image cache, whose expiry
// timer belongs to the message thread and is started and read there without its lock.
juce::Image decode (const void* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }

const juce::StringArray& divisionIds()
{
    static const juce::StringArray ids { id::releaseSyncDivision };
    return ids;
}
} // namespace

ThudlanternEditor::Environment ThudlanternEditor::systemEnvironment()
{
    return { Thudlantern::getSettingsFile(),
             []
             {
                 if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                     return display->userArea;
                 return juce::Rectangle<int>();
             },
             true,
             [] (juce::Rectangle<int> window)
             {
                 if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window))
                     return display->userArea;
                 return juce::Rectangle<int>();
             } };
}

ThudlanternEditor::ThudlanternEditor (ThudlanternProcessor& p) : ThudlanternEditor (p, systemEnvironment()) {}

ThudlanternEditor::ThudlanternEditor (ThudlanternProcessor& p, Environment env)
    : juce::AudioProcessorEditor (p), processor (p), environment (std::move (env)), knobLookAndFeel (juce::Colour (0xffaa9b87)),
      curveDisplay (p, &vblank.dispatcher, &vblank.pacer), statusRow (p, &vblank.dispatcher, &vblank.pacer), shapeDisplay (p),
      windowConstrainer (*this,
                         [this] (juce::Rectangle<int> window)
                         {
                             if (environment.userAreaAround)
                                 return environment.userAreaAround (window);
                             return environment.userArea ? environment.userArea() : juce::Rectangle<int>();
                         })
{
    auto& tree = processor.getParameterTree();

    panel.start (
        baseWidth, baseHeight, [] { return decode (ThudlanternData::paneel_1x_png, ThudlanternData::paneel_1x_pngSize); },
        [] { return decode (ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize); }, this);

    productLogo =
        juce::Drawable::createFromImageData (ThudlanternData::thudlantern_logo_svg, (size_t) ThudlanternData::thudlantern_logo_svgSize);
    makerLogo = juce::Drawable::createFromImageData (QuillforgeData::logo_quillforge_svg, (size_t) QuillforgeData::logo_quillforge_svgSize);
    for (auto* logo : { productLogo.get(), makerLogo.get() })
        if (logo != nullptr)
            addAndMakeVisible (*logo);

    for (int diameter : { 140, 165, 200, 230 })
        knobLookAndFeel.addCapSources (diameter, Quillforge::KnobCapF2Assets::embeddedSizes());
    knobLookAndFeel.setLightDirection (0.5871f, -0.8095f);
    knobLookAndFeel.setPointerStyle (1);

    struct KnobSetup
    {
        Quillforge::KnobSlider& knob;
        std::unique_ptr<SliderAttachment>* attachment; // null: release, attached by its mode
        const char *parameterId, *name, *unit;
        int decimals;
    };
    const KnobSetup knobs[] = { { tune, &tuneAttachment, id::tune, "finetune", "st", 2 },
                                { depth, &depthAttachment, id::depth, "depth", "dB", 1 },
                                { width, &widthAttachment, id::width, "width", "Q", 2 },
                                { slope, &slopeAttachment, id::slope, "slope", "%", 1 },
                                { attack, &attackAttachment, id::attack, "attack", "ms", 1 },
                                { release, nullptr, id::release, "release", "ms", 1 },
                                { hpf, &hpfAttachment, id::hpf, "hpf", "Hz", 0 },
                                { length, &lengthAttachment, id::length, "length", "%", 0 } };
    for (const auto& k : knobs)
    {
        if (k.attachment != nullptr)
            *k.attachment = std::make_unique<SliderAttachment> (tree, k.parameterId, k.knob);
        Quillforge::configureKnob (k.knob, *this, knobLookAndFeel, tree, k.name, k.parameterId, k.unit, k.decimals);
    }

    tune.style.bipolar = true;
    width.style.minNumeral = "8";
    width.style.maxNumeral = "0.5";
    // Width is stored as a width but read as the filter's Q, which runs the other way.
    width.textFromValueFunction = [] (double v) { return Thudlantern::widthToText ((float) v) + " Q"; };
    width.valueFromTextFunction = [] (const juce::String& t) { return (double) Thudlantern::widthFromText (t); };
    hpf.textFromValueFunction = [] (double v) { return Thudlantern::hpfToText ((float) v); };
    hpf.valueFromTextFunction = [] (const juce::String& t) { return t.trim().equalsIgnoreCase ("off") ? 0.0 : t.getDoubleValue(); };
    if (auto* hpfParameter = tree.getParameter (id::hpf))
        hpf.style.majorTickCount = hpfParameter->getNumSteps();

    for (auto* k : { &hpf, &length })
    {
        k->style.faceScale = L::smallKnobScale;
        k->style.capDesignDiameter = L::smallKnobDesignDiameter;
    }
    for (auto& [knob, k] : largeKnobs())
        knob->style.capDesignDiameter = k.designDiameter;
    width.updateText();
    hpf.updateText();

    updateReleaseAttachment (processor.getReleaseSync().knobShowsDivision());

    addAndMakeVisible (syncToggle);
    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, id::releaseSync, syncToggle);
    maxMirror = processor.isMaxEnabled();
    maxToggle.setToggleState (maxMirror, juce::dontSendNotification);
    addAndMakeVisible (maxToggle);
    maxToggle.onClick = [this]
    {
        processor.toggleMax();
        maxMirror = processor.isMaxEnabled();
        maxToggle.setToggleState (maxMirror, juce::dontSendNotification);
    };

    addAndMakeVisible (curveDisplay);
    // The display paints the panel under itself, into the picture it composes its frames on.
    curveDisplay.setBackdrop (
        [this] (juce::Graphics& g)
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (-curveDisplay.getPosition());
            paint (g);
        });
    addAndMakeVisible (statusRow);
    addAndMakeVisible (shapeDisplay);

    curveDisplay.onRootDragChanged = [this] (bool active)
    {
        // The tune knob lets go of "tune" while the root is dragged, so the drag's own tune
        // changes do not fight the knob's gesture.
        if (active)
        {
            tuneAttachment.reset();
            return;
        }
        tuneAttachment = std::make_unique<SliderAttachment> (processor.getParameterTree(), id::tune, tune);
        installTuneTexts();
        tune.updateText();
    };

    startTimerHz (kPollHz);
    timerCallback();

    const auto area = environment.userArea ? environment.userArea() : juce::Rectangle<int>();
    const float startScale =
        Thudlantern::chooseStartupScale (area.getWidth(), area.getHeight(), Thudlantern::loadSavedScale (environment.settingsFile));
    const auto size = Thudlantern::windowSizeForScale (startScale);
    setSize (size.width, size.height);

    addMouseListener (&cursorRefresher, true);
    addMouseListener (&cornerReleaseListener, true);

    // The opening size is held to the limits before the ratio is set, so it keeps the height
    // rounded from its scale.
    windowConstrainer.setSizeLimits (W::minWidth, W::minHeight, W::maxWidth, W::maxHeight);
    setConstrainer (&windowConstrainer);
    setBoundsConstrained (getBounds());
    windowConstrainer.setFixedAspectRatio (W::aspectRatio);

    setOpaque (true);
    leftCheek = decode (ThudlanternData::walnut_cheek_left_png, ThudlanternData::walnut_cheek_left_pngSize);
    rightCheek = decode (ThudlanternData::walnut_cheek_right_png, ThudlanternData::walnut_cheek_right_pngSize);

    setResizable (false, true);
    if (resizableCorner != nullptr)
        resizableCorner->setLookAndFeel (&cornerGripLook);
    addChildComponent (resizeCover);
    setWantsKeyboardFocus (true);

    if (environment.followVerticalBlanks)
        vblank.attachTo (*this);
}

ThudlanternEditor::~ThudlanternEditor()
{
    stopTimer();
    resizeCover.stop();
    removeMouseListener (&cursorRefresher);
    removeMouseListener (&cornerReleaseListener);

    // A gesture the release knob opened must not outlive the window.
    if (divisionGestureOpen)
        processor.endGestures (divisionIds());
    if (releaseDragOpen)
        if (auto* p = processor.getParameterTree().getParameter (id::release))
            p->endChangeGesture();

    for (auto* k : { &tune, &depth, &width, &slope, &attack, &release, (Quillforge::KnobSlider*) &hpf, (Quillforge::KnobSlider*) &length })
        k->setLookAndFeel (nullptr);
    if (resizableCorner != nullptr)
        resizableCorner->setLookAndFeel (nullptr);
}

std::array<std::pair<Quillforge::KnobSlider*, Thudlantern::Layout::LargeKnob>, 6> ThudlanternEditor::largeKnobs() noexcept
{
    return { { { &tune, L::tuneKnob },
               { &depth, L::depthKnob },
               { &slope, L::slopeKnob },
               { &attack, L::attackKnob },
               { &width, L::widthKnob },
               { &release, L::releaseKnob } } };
}

Quillforge::KnobSlider* ThudlanternEditor::findKnob (const juce::String& parameterId) noexcept
{
    const std::pair<const char*, Quillforge::KnobSlider*> all[] = { { id::tune, &tune },     { id::depth, &depth },
                                                                    { id::width, &width },   { id::slope, &slope },
                                                                    { id::attack, &attack }, { id::release, &release },
                                                                    { id::hpf, &hpf },       { id::length, &length } };
    for (const auto& [knobId, knob] : all)
        if (parameterId == knobId)
            return knob;
    return nullptr;
}

void ThudlanternEditor::installTuneTexts()
{
    tune.textFromValueFunction = [] (double v) { return juce::String (v, 2) + " st"; };
    tune.valueFromTextFunction = [] (const juce::String& t) { return t.getDoubleValue(); };
}

float ThudlanternEditor::releaseDivisionMs (int index) const { return processor.getReleaseSync().divisionMs (index); }

void ThudlanternEditor::updateReleaseAttachment (bool sync)
{
    if (releaseModeInitialised && sync == lastReleaseSync)
        return;

    auto& tree = processor.getParameterTree();
    auto* releaseParameter = tree.getParameter (id::release);

    const bool gestureWasOpen = divisionGestureOpen || releaseDragOpen;
    if (divisionGestureOpen)
    {
        processor.endGestures (divisionIds());
        divisionGestureOpen = false;
    }
    if (releaseDragOpen)
    {
        releaseParameter->endChangeGesture();
        releaseDragOpen = false;
    }

    releaseAttachment.reset();

    if (sync)
    {
        const auto range = tree.getParameterRange (id::release);
        release.setNormalisableRange ({ range.start, range.end, range.interval, range.skew });
        release.textFromValueFunction = [this] (double v)
        {
            const double bpm = processor.getReleaseSync().knobTempo();
            return juce::String (Thudlantern::kDivisionNames[(size_t) Thudlantern::nearestDivision ((float) v, bpm)]);
        };
        release.setValue (processor.getReleaseSync().knobDivisionMs(), juce::dontSendNotification);
        release.onValueChange = [this]
        {
            const double bpm = processor.getReleaseSync().knobTempo();
            const int i = Thudlantern::nearestDivision ((float) release.getValue(), bpm);
            const float snapped = Thudlantern::divisionToMs (i, bpm);
            if (! juce::approximatelyEqual (release.getValue(), (double) snapped))
                release.setValue (snapped, juce::dontSendNotification);
            if (auto* division = processor.getParameterTree().getParameter (id::releaseSyncDivision))
                division->setValueNotifyingHost (division->convertTo0to1 ((float) i));
        };
        release.onDragStart = [this]
        {
            processor.beginGestures (divisionIds());
            divisionGestureOpen = true;
        };
        release.onDragEnd = [this]
        {
            if (! divisionGestureOpen)
                return;
            divisionGestureOpen = false;
            processor.endGestures (divisionIds());
        };
        // Typed text and the reset go to the division itself, not through the knob's
        // milliseconds: below 120 BPM the longer divisions lie beyond the knob's range, where the
        // nearest division to the knob's end is another one.
        release.onTextTyped = [this] (const juce::String& text)
        {
            const auto bpm = processor.getReleaseSync().knobTempo();
            if (const auto i = Thudlantern::divisionFromText (text, bpm))
            {
                const juce::Slider::ScopedDragNotification gesture (release);
                setReleaseDivision (*i);
            }
        };
        release.onResetToDefault = [this]
        {
            if (auto* division = processor.getParameterTree().getParameter (id::releaseSyncDivision))
                setReleaseDivision ((int) division->convertFrom0to1 (division->getDefaultValue()));
        };
    }
    else
    {
        // The sync handlers go first: the attachment sets the knob to the parameter at once, and a
        // handler still in place would snap that value to a division and change the division.
        release.onValueChange = nullptr;
        release.onTextTyped = nullptr;
        release.onResetToDefault = nullptr;
        release.onDragStart = [this] { releaseDragOpen = true; };
        release.onDragEnd = [this] { releaseDragOpen = false; };
        releaseAttachment = std::make_unique<SliderAttachment> (tree, id::release, release);
        release.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " ms"; };
    }

    // A drag that was under way carries on, on the knob's new target.
    if (gestureWasOpen)
    {
        if (sync)
        {
            processor.beginGestures (divisionIds());
            divisionGestureOpen = true;
        }
        else
        {
            releaseParameter->beginChangeGesture();
            releaseDragOpen = true;
        }
    }

    release.updateText();
    lastReleaseSync = sync;
    releaseModeInitialised = true;
}

void ThudlanternEditor::setReleaseDivision (int index)
{
    if (auto* division = processor.getParameterTree().getParameter (id::releaseSyncDivision))
        division->setValueNotifyingHost (division->convertTo0to1 ((float) index));
    release.setValue (releaseDivisionMs (index), juce::dontSendNotification);
}

void ThudlanternEditor::timerCallback()
{
    bool changed = false;
    const auto& releaseSync = processor.getReleaseSync();
    const bool sync = releaseSync.knobShowsDivision();
    changed |= sync != lastReleaseSync;
    updateReleaseAttachment (sync);
    if (sync)
    {
        const double synced = releaseSync.knobDivisionMs();
        changed |= synced != release.getValue();
        release.setValue (synced, juce::dontSendNotification);
        release.updateText();
    }
    if (processor.isMaxEnabled() != maxMirror)
    {
        maxMirror = processor.isMaxEnabled();
        maxToggle.setToggleState (maxMirror, juce::dontSendNotification);
        changed = true;
    }
    changed |= shapeDisplay.poll();
    paceStillWindow();

    // What this timer follows changes from the host's side, mostly while the displays run too.
    // A still window where nothing changed looks four times a second, and at once twenty again.
    const bool still = environment.followVerticalBlanks && ! vblank.isAttached() && ! changed;
    const int hz = still ? kStillPollHz : kPollHz;
    if (getTimerInterval() != 1000 / hz)
        startTimerHz (hz);
}

void ThudlanternEditor::paceStillWindow()
{
    // A window where nothing moves (no audio, no hand on a control) need not wake 60 times a
    // second: its vertical blanks stop, and this timer steps the displays until one asks to
    // repaint again.
    if (! environment.followVerticalBlanks)
        return;
    const auto still = [this] { return curveDisplay.pacing().isQuiet() && statusRow.pacing().isQuiet(); };
    // While this timer steps the displays it is their watchdog too.
    const auto watch = [this] (bool on)
    {
        curveDisplay.pacing().setWatchdogRunning (on);
        statusRow.pacing().setWatchdogRunning (on);
    };
    if (vblank.isAttached())
    {
        if (still())
        {
            vblank.detach();
            watch (false);
        }
        return;
    }
    vblank.dispatcher.blank();
    if (! still())
    {
        vblank.attachTo (*this);
        watch (true);
    }
}

bool ThudlanternEditor::keyPressed (const juce::KeyPress& key)
{
    // Ctrl+Shift+Z redoes, and so does Ctrl+Y, which Windows users press. A key may arrive as its
    // letter or as the control character Ctrl makes of it (26 for Z, 25 for Y).
    const int code = key.getKeyCode();
    if (! key.getModifiers().isCommandDown())
        return false;
    if (code == 'Z' || code == 'z' || code == 26)
    {
        if (key.getModifiers().isShiftDown())
            processor.redo();
        else
            processor.undo();
        return true;
    }
    if ((code == 'Y' || code == 'y' || code == 25) && ! key.getModifiers().isShiftDown())
    {
        processor.redo();
        return true;
    }
    return false;
}

void ThudlanternEditor::resized()
{
    if (! layoutDone)
    {
        layoutDone = true;
        if (isShowing())
            grabKeyboardFocus();
    }

    const float s = W::scaleForWidth (getWidth());
    scale = s;

    if (productLogo != nullptr)
        productLogo->setTransformToFit (W::place (L::productLogo, s).toFloat(), juce::RectanglePlacement::centred);
    if (makerLogo != nullptr)
        makerLogo->setTransformToFit (W::place (L::makerLogo, s).toFloat(), juce::RectanglePlacement::centred);

    shapeDisplay.setScale (s);
    shapeDisplay.setBounds (W::place (L::shapeDisplay, s));

    curveDisplay.setScale (s);
    statusRow.setScale (s);
    statusRow.setBounds (W::place (L::statusRow, s));

    const float density = juce::Component::getApproximateScaleFactorForComponent (this);
    curveDisplay.setBounds (W::curveDisplayBounds (s, density));
    curveDisplay.repaint();

    for (auto& [knob, k] : largeKnobs())
    {
        const auto box = L::largeKnobBounds (k);
        knob->style.windowScale = s;
        knob->setBounds (W::place (box, s));
        knob->setTextBoxStyle (juce::Slider::TextBoxAbove, false, (int) (s * box.w), (int) (s * L::knobCaptionHeight));
    }
    int i = 0;
    for (auto* knob : { &hpf, &length })
    {
        const auto box = L::smallKnobBounds (L::smallKnobCentresX[(size_t) i++]);
        knob->style.windowScale = s;
        knob->style.numeralDiameter = L::smallKnobNumeralDiameter * s;
        knob->setBounds (W::place (box, s));
        knob->setTextBoxStyle (juce::Slider::TextBoxAbove, false, (int) (s * box.w), (int) (s * L::knobCaptionHeight));
        knob->labelHitHalfWidth = L::smallKnobCaptionHitHalfWidth * s;
    }

    syncToggle.setBounds (W::place (L::syncToggle, s));
    maxToggle.setBounds (W::place (L::maxToggle, s));

    resizeCover.coverLayoutPass();
}

juce::Colour ThudlanternEditor::fallbackShade (float t) noexcept
{
    const auto shade = [t] (juce::uint8 c)
    {
        float v = c;
        if (t < 0.5f)
            v = c + (255.0f - c) * (1.0f - 2.0f * t) * 0.06f;
        else if (t > 0.5f)
            v = c * (1.0f - (2.0f * t - 1.0f) * 0.2f);
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v));
    };
    const juce::Colour base (0xff231d19);
    return juce::Colour (shade (base.getRed()), shade (base.getGreen()), shade (base.getBlue()));
}

void ThudlanternEditor::paintFallback (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1714));
    const float density = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int rows = std::max (1, juce::roundToInt ((float) getHeight() * density));
    if (fallbackBackground.getHeight() != rows)
    {
        fallbackBackground = juce::Image (juce::Image::RGB, 1, rows, false);
        for (int row = 0; row < rows; ++row)
            fallbackBackground.setPixelAt (0, row, fallbackShade (((float) row + 0.5f) / (float) rows));
    }
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (fallbackBackground, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    const float s = scale;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (leftCheek.isValid())
        g.drawImage (leftCheek, juce::Rectangle<int> (0, 0, juce::roundToInt (L::cheekWidth * s), getHeight()).toFloat(),
                     juce::RectanglePlacement::stretchToFit);
    if (rightCheek.isValid())
    {
        const int x = std::min (getWidth(), juce::roundToInt ((L::designWidth - L::cheekWidth) * s));
        g.drawImage (rightCheek, juce::Rectangle<int> (x, 0, getWidth() - x, getHeight()).toFloat(),
                     juce::RectanglePlacement::stretchToFit);
    }
    paintRim (g, curveDisplay.getBounds());
    paintRim (g, shapeDisplay.getBounds());
}

void ThudlanternEditor::paintRim (juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (area.isEmpty())
        return;
    const float s = scale, radius = 8.0f * s;
    const auto r = area.toFloat();
    juce::Path lip;
    lip.addRoundedRectangle (r.translated (0.0f, std::max (s, 1.0f)), radius);
    lip.addRoundedRectangle (r, radius);
    lip.setUsingNonZeroWinding (false);
    juce::Graphics::ScopedSaveState state (g);
    const int half = juce::roundToInt (r.getY() + r.getHeight() / 2.0f);
    g.reduceClipRegion (area.withTop (half).withBottom (area.getBottom() + juce::roundToInt (std::max (s, 1.0f)) + 1));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillPath (lip);
}

void ThudlanternEditor::paint (juce::Graphics& g)
{
    if (panel.draw (g, g.getClipBounds(), { getWidth(), getHeight() }))
        return;
    paintFallback (g);
}

void ThudlanternEditor::CursorRefresher::mouseMove (const juce::MouseEvent& e)
{
    auto source = e.source;
    source.forceMouseCursorUpdate();
}

void ThudlanternEditor::CursorRefresher::mouseEnter (const juce::MouseEvent& e)
{
    auto source = e.source;
    source.forceMouseCursorUpdate();
}

void ThudlanternEditor::CornerReleaseListener::mouseDown (const juce::MouseEvent& e)
{
    auto* corner = editor->resizableCorner.get();
    if (corner == nullptr || e.eventComponent != corner)
        return;
    widthAtPress = editor->getWidth();
    auto& cover = editor->resizeCover;
    cover.setCornerDragActive (true);
    if (editor->isShowing() && editor->getPeer() != nullptr && ! cover.isVisible())
        cover.captureSnapshot();
}

void ThudlanternEditor::CornerReleaseListener::mouseUp (const juce::MouseEvent& e)
{
    auto* corner = editor->resizableCorner.get();
    if (corner != nullptr && e.eventComponent == corner)
    {
        if (widthAtPress != 0 && editor->getWidth() != widthAtPress)
            Thudlantern::saveScale (editor->environment.settingsFile, W::scaleForWidth (editor->getWidth()));
        auto& cover = editor->resizeCover;
        cover.setCornerDragActive (false);
        if (cover.isVisible())
            cover.hideStandIn();
        else
            cover.dropSnapshot();
        // hideStandIn schedules a recapture only while a drag is active; none is now.
        editor->repaint();
    }
    widthAtPress = 0;
}
