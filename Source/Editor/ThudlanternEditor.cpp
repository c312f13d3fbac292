/*
 * Builds the plug-in window, lays it out at one uniform scale and keeps it in step with the
 * processor. The constructor wires up the controls and displays before it sets the opening size,
 * because that size triggers the first layout. From then on a timer polls the parameter followers
 * and lets the pacing choose the next poll rate, while resized derives each position from the
 * window's width. Painting here covers the background, which the curve display also borrows as its
 * backdrop.
 */
#include "Editor/ThudlanternEditor.h"

#include "Editor/Layout/DesignLayout.h"
#include "Editor/Window/UiSettings.h"
#include "Editor/Window/WindowGeometry.h"
#include "Processor/ParameterIds.h"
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
} // namespace

// The values fill Environment in the order its fields are declared, so the two must change
// together. Both area functions return an empty rectangle when no display is found.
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

// Members are built in the order the header declares them, not the order written here: environment
// has to come before scaleFile and pacing, which read it, and pacing before the displays that take
// its pointers.
ThudlanternEditor::ThudlanternEditor (ThudlanternProcessor& p, Environment env)
    : juce::AudioProcessorEditor (p), processor (p), environment (std::move (env)),
      fallback (decode (ThudlanternData::walnut_cheek_left_png, ThudlanternData::walnut_cheek_left_pngSize),
                decode (ThudlanternData::walnut_cheek_right_png, ThudlanternData::walnut_cheek_right_pngSize)),
      knobLookAndFeel (juce::Colour (0xffaa9b87)), curveDisplay (p, &pacing.blanks(), &pacing.pacer()),
      statusRow (p, &pacing.blanks(), &pacing.pacer()), shapeDisplay (p),
      windowConstrainer (*this,
                         [this] (juce::Rectangle<int> window)
                         {
                             // Asked at each call, so the area is that of the display the window
                             // is on at that moment; without userAreaAround the primary display's
                             // area stands in.
                             if (environment.userAreaAround)
                                 return environment.userAreaAround (window);
                             return environment.userArea ? environment.userArea() : juce::Rectangle<int>();
                         })
{
    auto& tree = processor.getParameterTree();

    // These functions capture nothing, so the loader thread can run them without touching the
    // editor.
    panel.start (
        baseWidth, baseHeight, [] { return decode (ThudlanternData::paneel_1x_png, ThudlanternData::paneel_1x_pngSize); },
        [] { return decode (ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize); }, this);

    productLogo =
        juce::Drawable::createFromImageData (ThudlanternData::thudlantern_logo_svg, (size_t) ThudlanternData::thudlantern_logo_svgSize);
    makerLogo = juce::Drawable::createFromImageData (QuillforgeData::logo_quillforge_svg, (size_t) QuillforgeData::logo_quillforge_svgSize);
    // A logo that could not be read is null and is left out here and in resized.
    for (auto* logo : { productLogo.get(), makerLogo.get() })
        if (logo != nullptr)
            addAndMakeVisible (*logo);

    knobLookAndFeel.setLightDirection (0.5871f, -0.8095f);
    knobLookAndFeel.setPointerStyle (1);

    knobs.setUp (*this, knobLookAndFeel, tree);
    releaseMode.showAskedMode();

    addAndMakeVisible (syncToggle);
    // The attachment ties this toggle to its parameter in both directions. The max toggle has
    // none: maxMirror brings it up to date from the timer.
    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, id::releaseSync, syncToggle);
    addAndMakeVisible (maxToggle);

    addAndMakeVisible (curveDisplay);
    // The display paints the panel under itself, into the picture it composes its frames on.
    curveDisplay.setBackdrop (
        [this] (juce::Graphics& g)
        {
            // Moves the origin so that the panel lines up under the display: with the display at
            // (50, 200), the window's point (50, 200) lands on its (0, 0).
            const juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (-curveDisplay.getPosition());
            paint (g);
        });
    addAndMakeVisible (statusRow);
    addAndMakeVisible (shapeDisplay);
    pacing.pace ({ &curveDisplay.pacing(), &statusRow.pacing() });

    curveDisplay.onRootDragChanged = [this] (bool active)
    {
        // The tune knob lets go of "tune" while the root is dragged, so the drag's own tune
        // changes do not fight the knob's gesture.
        if (active)
            knobs.detach (id::tune);
        else
            knobs.reattach (id::tune);
    };

    // The first tick is run by hand, so the followers are current before the window is laid out
    // rather than one interval later.
    startTimerHz (Thudlantern::WindowPacing::kPollHz);
    timerCallback();

    // setSize calls resized at once, so the children it places must be set up by now.
    const auto size = scaleFile.openingSize (environment.userArea ? environment.userArea() : juce::Rectangle<int>());
    setSize (size.width, size.height);

    // The true also passes on the mouse events of nested children, which would otherwise not reach
    // these listeners.
    addMouseListener (&cursorRefresher, true);
    addMouseListener (&cornerDrag, true);

    // The opening size is held to the limits before the ratio is set, so it keeps the height
    // rounded from its scale.
    windowConstrainer.setSizeLimits (W::minWidth, W::minHeight, W::maxWidth, W::maxHeight);
    setConstrainer (&windowConstrainer);
    setBoundsConstrained (getBounds());
    windowConstrainer.setFixedAspectRatio (W::aspectRatio);

    // Promises that paint fills every pixel, so the panel or the fallback has to cover the whole
    // window.
    setOpaque (true);

    // The host may not resize the window, but the corner may. This call creates the corner, so its
    // look can be set only afterwards.
    setResizable (false, true);
    if (resizableCorner != nullptr)
        resizableCorner->setLookAndFeel (&cornerGripLook);
    addChildComponent (cornerDrag.cover());
    setWantsKeyboardFocus (true);

    pacing.start();
}

// The timer stops first, so no tick runs while the rest is taken apart. The corner belongs to the
// base class and outlives cornerGripLook, so it must drop that look here.
ThudlanternEditor::~ThudlanternEditor()
{
    stopTimer();
    cornerDrag.cover().stop();
    removeMouseListener (&cursorRefresher);
    removeMouseListener (&cornerDrag);
    if (resizableCorner != nullptr)
        resizableCorner->setLookAndFeel (nullptr);
}

void ThudlanternEditor::timerCallback()
{
    // The results are joined with |= and not ||, so each follower runs on every tick even when an
    // earlier one has reported a change.
    bool changed = releaseMode.follow();
    changed |= maxMirror.follow();
    changed |= shapeDisplay.poll();
    const int hz = pacing.step (changed);
    // Restarting a timer begins its interval again, so it is done only for a new rate: 20 Hz
    // compares as 50 ms. The rate must be above zero, as it divides here.
    if (getTimerInterval() != 1000 / hz)
        startTimerHz (hz);
}

bool ThudlanternEditor::keyPressed (const juce::KeyPress& key)
{
    // Ctrl+Shift+Z redoes, and so does Ctrl+Y, which Windows users press. A key may arrive as its
    // letter or as the control character Ctrl makes of it (26 for Z, 25 for Y).
    const int code = key.getKeyCode();
    // Keys not taken return false, which leaves them for others to handle. Ctrl+Shift+Y is one of
    // them.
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
    // Focus is asked for on the first layout only, so later resizing does not pull it away from
    // another control.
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

    // The scale goes in before the bounds, because setBounds can run the child's own layout at
    // once.
    shapeDisplay.setScale (s);
    shapeDisplay.setBounds (W::place (L::shapeDisplay, s));

    curveDisplay.setScale (s);
    statusRow.setScale (s);
    statusRow.setBounds (W::place (L::statusRow, s));

    const float density = juce::Component::getApproximateScaleFactorForComponent (this);
    curveDisplay.setBounds (W::curveDisplayBounds (s, density));
    // Asked for explicitly, since setBounds repaints nothing when the bounds come out unchanged.
    curveDisplay.repaint();

    knobs.layOut (s);

    syncToggle.setBounds (W::place (L::syncToggle, s));
    maxToggle.setBounds (W::place (L::maxToggle, s));

    cornerDrag.cover().coverLayoutPass();
}

void ThudlanternEditor::paint (juce::Graphics& g)
{
    // The curve display's backdrop calls this too, so it must draw only what lies behind the
    // children, in window coordinates.
    if (! panel.draw (g, g.getClipBounds(), { getWidth(), getHeight() }))
        fallback.paint (g, getLocalBounds(), scale, curveDisplay.getBounds(), shapeDisplay.getBounds());
}

void ThudlanternEditor::CursorRefresher::mouseMove (const juce::MouseEvent& e)
{
    // The event is const and the update is not, so it is called on a copy; the copy is a light
    // handle to the same mouse.
    auto source = e.source;
    source.forceMouseCursorUpdate();
}

void ThudlanternEditor::CursorRefresher::mouseEnter (const juce::MouseEvent& e)
{
    auto source = e.source;
    source.forceMouseCursorUpdate();
}
