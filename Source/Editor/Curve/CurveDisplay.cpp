/*
 * Feeds the plot, the strip under it and its buttons from the processor, and turns mouse moves
 * over the plot into root changes. A frame goes from paced to update(), which gathers plain
 * readings in read(), lets state decide what changed and asks paced to repaint the root label, the
 * plot or everything. paint() then builds a picture from that state and draws it on a canvas of
 * screen pixels, or straight into the window when paintOnCanvas() declines. Drag and wheel each
 * hold a gesture on the three root parameters, and the two are kept from being open together.
 */
#include "Editor/Curve/CurveDisplay.h"

#include "Analysis/Root/NoteMapping.h"
#include "Editor/Curve/Tint.h"
#include "Editor/DetectionStatusAccess.h"
#include "Editor/Layout/TopRowGeometry.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/Kit/Fonts/CoreFontCache.h"
#include "Quillforge/Kit/Graphics/DeviceView.h"

namespace Thudlantern
{
namespace
{
const juce::StringArray& rootIds()
{
    static const juce::StringArray ids { ParamIds::root, ParamIds::oct, ParamIds::tune };
    return ids;
}

// Measures all 36 names, 12 notes in 3 octaves, so that the strip can keep a place wide enough for
// whichever of them is shown.
float widestRootName()
{
    float widest = 0;
    const auto font = Quillforge::boldTextFont (26.0f);
    for (int oct = 0; oct < 3; ++oct)
        for (int n = 0; n < 12; ++n)
            widest = std::max (widest, font.getStringWidthFloat (noteText (n, oct)));
    return widest;
}

// Builds the widest text from the widest digit: if that is 8, it measures 88.88 Hz, 188.88 Hz and
// 288.88 Hz and takes the largest.
float widestFrequencyText()
{
    const auto font = Quillforge::boldTextFont (21.0f);
    juce::String digit = "0";
    for (char d = '1'; d <= '9'; ++d)
        if (font.getStringWidthFloat (juce::String::charToString (d)) > font.getStringWidthFloat (digit))
            digit = juce::String::charToString (d);
    const auto twoDigits = digit + digit + "." + digit + digit + " Hz";
    return std::max (
        { font.getStringWidthFloat (twoDigits), font.getStringWidthFloat ("1" + twoDigits), font.getStringWidthFloat ("2" + twoDigits) });
}
} // namespace

// state's first readings come from read(), which already uses rootLabel and processor, so both
// must stay declared before state in the class.
CurveDisplay::CurveDisplay (ThudlanternProcessor& p, VBlankDispatcher* b, FramePacer* fp, MillisecondClock c)
    : rootLabel (p), processor (p), feeds (p.getAnalysisFeeds()), kickClaim (&feeds.kickFrames), bassClaim (&feeds.bassCovers),
      snapshotClaim (&feeds.capturedKicks), state (read (0.0, false, false)),
      paced (*this, b, fp, std::move (c), [this] (double dt, bool render) { update (dt, render); })
{
    autoDetectButton.onClick = [this] { processor.startDetection(); };
    subPunchButton.onClick = [this] { processor.toggleDetectionMode(); };
    for (juce::Component* child :
         { (juce::Component*) &rootLabel, (juce::Component*) &autoDetectButton, (juce::Component*) &subPunchButton })
    {
        child->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (child);
    }
    subPunchButton.punchSelected = readDetectionStatus (processor).mode == 1;
    const bool usable = sidechainUsable();
    autoDetectButton.setEnabled (usable);
    subPunchButton.setEnabled (usable);

    wheelTimer.callback = [this] { endWheelGesture(); };
    processor.displayOpened();
}

// At most one of the two gestures is open here, and it is ended so that it does not outlive the
// display.
CurveDisplay::~CurveDisplay()
{
    endWheelGesture();
    if (dragging)
    {
        dragging = false;
        processor.endGestures (rootIds());
    }
    processor.displayClosed();
}

void CurveDisplay::setScale (float s)
{
    scale = s;
    state.forgetPainted();
    rootLabel.setScale (s);
    autoDetectButton.unit = s;
    subPunchButton.unit = s;
    layoutStrip();
    repaint();
}

bool CurveDisplay::sidechainUsable() const { return processor.getMeters().sidechainUsable(); }

juce::String CurveDisplay::statusLine() const { return state.status(); }

Curve::DisplayReadings CurveDisplay::read (double dt, bool render, bool fromAnalysers)
{
    Curve::DisplayReadings r;
    r.dtSeconds = dt;
    r.render = render;
    r.bypassed = processor.getParameterTree().getRawParameterValue (ParamIds::bypass)->load() > 0.5f;
    const auto calibrator = processor.getCalibratorView();
    r.status.calibratorState = (int) calibrator.state;
    r.status.autoStarted = calibrator.autoStarted;
    r.status.secondsLeft = calibrator.secondsLeft;
    r.status.sidechainUsable = sidechainUsable();
    r.status.sidechainSilent = processor.getMeters().sidechainSilent.load();
    const auto detection = readDetectionStatus (processor);
    r.status.detectionMessage = detection.message;
    r.detectionMode = detection.mode;
    r.hasDetectedRoot = detection.hasRoot;
    r.detectedRoot = detection.rootFrequency;
    r.duckAmount = processor.getMeters().duckAmount.load();
    r.carve = carveShape();
    r.rootName = rootLabel.currentText();

    // Only the display holding all three claims reads the analysers' buffers.
    if (fromAnalysers && readsAnalysers())
    {
        // Freshness is asked before acquire(), so that it tells of the record about to be taken.
        r.captureIsNew = feeds.capturedKicks.hasFresh();
        r.capture = &feeds.capturedKicks.acquire();
        r.bass = &feeds.bassCovers.acquire();
        r.kickFrameIsNew = feeds.kickFrames.hasFresh();
        const auto& kick = feeds.kickFrames.acquire();
        r.kickMagnitudes = carriesSound (kick) ? kick.magnitudes : nullptr;
        r.referencePeak = processor.getKickReferencePeak();
    }
    return r;
}

Curve::Plot CurveDisplay::plot() const
{
    return Curve::makePlot ((float) getWidth(), (float) getHeight(), scale, processor.getRootFrequencyHz(), stripHeight);
}

juce::Rectangle<int> CurveDisplay::plotArea() const
{
    // Down to the detected-root marker under the plot, with a pixel to spare for its edge.
    const auto p = plot();
    // At scale 1 a plot bottom of 300.4 gives 309.4, rounded up to 310, plus the spare pixel: 311,
    // or the display's height if that is less.
    return getLocalBounds().withBottom (std::min (getHeight(), (int) std::ceil (p.bottom() + 9.0f * scale) + 1));
}

Curve::CarveShape CurveDisplay::carveShape() const
{
    auto& tree = processor.getParameterTree();
    return { processor.getRootFrequencyHz(), tree.getRawParameterValue (ParamIds::width)->load(),
             tree.getRawParameterValue (ParamIds::slope)->load(), tree.getRawParameterValue (ParamIds::depth)->load() };
}

void CurveDisplay::update (double dt, bool render)
{
    auto readings = read (dt, render, true);
    readings.nowMs = paced.now();
    const auto d = state.update (readings);
    if (autoDetectButton.isEnabled() != d.autoDetectEnabled)
        autoDetectButton.setEnabled (d.autoDetectEnabled);
    if (subPunchButton.isEnabled() != d.subPunchEnabled)
        subPunchButton.setEnabled (d.subPunchEnabled);
    if (d.punchChanged)
    {
        subPunchButton.punchSelected = d.punchSelected;
        subPunchButton.repaint();
    }

    layoutStrip();
    if (d.repaintRootName)
        paced.repaint (rootLabel);
    if (d.repaint == Curve::DisplayDecision::Repaint::all)
        paced.repaint (getLocalBounds());
    else if (d.repaint == Curve::DisplayDecision::Repaint::plot)
        paced.repaint (plotArea());
}

void CurveDisplay::invalidateCaches()
{
    painter.invalidate();
    state.forgetPainted();
}

void CurveDisplay::resized()
{
    layoutStrip();
    state.forgetPainted();
}

Layout::StripTextWidths CurveDisplay::measureStripTexts()
{
    const float frequency = widestFrequencyText();
    // The last width is half the room the widest frequency leaves beside 55.00 Hz: with widths of
    // 100 and 80 it is 10, and it is kept from going below zero.
    return { widestRootName(), frequency, Quillforge::boldTextFont (17.2f).getStringWidthFloat ("auto-detect") + Layout::autoDetectPadding,
             std::max (0.0f, (frequency - Quillforge::boldTextFont (21.0f).getStringWidthFloat ("55.00 Hz")) / 2.0f) };
}

void CurveDisplay::layoutStrip()
{
    strip = Layout::curveStrip ((float) getWidth(), (float) getHeight(), scale, stripHeight, stripTexts);
    rootLabel.setBounds (strip.rootLabel);
    autoDetectButton.setBounds (strip.autoDetect);
    subPunchButton.setBounds (strip.subPunch);
}

bool CurveDisplay::inPlot (juce::Point<float> p) const
{
    return p.x >= 0 && p.x < (float) getWidth() && p.y >= 16.0f * scale && p.y < std::round ((float) getHeight() - scale * stripHeight);
}

void CurveDisplay::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (dragging || inPlot (e.position) ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void CurveDisplay::mouseExit (const juce::MouseEvent&)
{
    if (! dragging)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void CurveDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (! inPlot (e.position) || dragging)
        return;
    dragStartX = e.position.x;
    dragStartHz = processor.getRootFrequencyHz();
    dragging = true;
    // A wheel gesture still waiting for its timer is closed first, so that the same parameters do
    // not get two begins.
    wheelTimer.stopTimer();
    endWheelGesture();
    processor.beginGestures (rootIds());
    if (onRootDragChanged)
        onRootDragChanged (true);
}

void CurveDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // The width spans 2.5 octaves: at 500 pixels an octave is 200, so a drag of 200 to the right
    // from 50 Hz asks for 25 Hz. The distance is taken from the drag's start, not from the last
    // event, so rounding does not build up.
    const float perOctave = (float) getWidth() / 2.5f;
    if (perOctave <= 0)
        return;
    // Dragging right lowers the root: the spectrum follows the pointer, the root stays central.
    processor.setRootFromFrequency (dragStartHz * std::pow (2.0, -(e.position.x - dragStartX) / perOctave));
}

void CurveDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    dragging = false;
    mouseMove (e);
    processor.endGestures (rootIds());
    if (onRootDragChanged)
        onRootDragChanged (false);
}

void CurveDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! inPlot (e.position))
        return;
    // A deltaY of 1 moves the root by 0.02 octave, from 55 Hz to about 55.77 Hz.
    const double hz = processor.getRootFrequencyHz() * std::pow (2.0, wheel.deltaY * 0.02);
    // During a drag the wheel joins the drag's gesture, and the next drag event sets the root from
    // the drag's start again.
    if (! dragging && ! wheelGestureOpen)
    {
        processor.beginGestures (rootIds());
        wheelGestureOpen = true;
    }
    processor.setRootFromFrequency (hz);
    // Each further wheel event restarts the 400 ms, so a run of them closes as one gesture.
    if (wheelGestureOpen)
        wheelTimer.startTimer (400);
}

// Ends nothing when no wheel gesture is open, so the timer, a new drag and the destructor can all
// call it.
void CurveDisplay::endWheelGesture()
{
    wheelTimer.stopTimer();
    if (! wheelGestureOpen)
        return;
    wheelGestureOpen = false;
    processor.endGestures (rootIds());
}

void CurveDisplay::setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop)
{
    backdrop = std::move (paintBackdrop);
    // The window does not paint behind an opaque component, so paint() must draw the backdrop on
    // both of its paths.
    setOpaque (backdrop != nullptr);
    repaint();
}

void CurveDisplay::setCanvasAllowed (bool allowed)
{
    canvasAllowed = allowed;
    if (! allowed)
        canvas = {};
    repaint();
}

// Returns false before drawing anything when the canvas cannot be used, so that paint() can draw
// directly; true means the picture is already in g.
bool CurveDisplay::paintOnCanvas (juce::Graphics& g, const Curve::CurvePicture& picture)
{
    // The canvas lies on the screen's own pixels, so it is drawn onto them 1:1 at any density:
    // where the display's top-left falls between two of them, the canvas starts at the pixel
    // before and paints everything that much further in.
    const auto clip = g.getClipBounds().getIntersection (getLocalBounds());
    if (! canvasAllowed || backdrop == nullptr || clip.isEmpty())
        return false;
    std::optional<juce::AffineTransform> toScreen;
    if (const auto view = Quillforge::deviceView (g))
        toScreen = view->transform;
    else
    {
        // Another renderer says only its density; at a whole one the display's edges are whole pixels.
        const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
        // A density of 2 passes; 1.5 is turned down, because the display may then start between
        // two pixels and the offset is not known here.
        if (std::abs (k - std::round (k)) > 1.0e-4f)
            return false;
        toScreen = juce::AffineTransform::scale (std::round (k));
    }
    // A snapshot's scale may differ across and down by the rounding of its size.
    const float across = toScreen->mat00, down = toScreen->mat11;
    // Rotated, sheared, mirrored or shrunk output is left to the direct path, as canvas pixels
    // would not match the screen's one to one.
    if (toScreen->mat01 != 0.0f || toScreen->mat10 != 0.0f || across < 1.0f || down < 1.0f)
        return false;
    const juce::Point<float> origin (toScreen->getTranslationX(), toScreen->getTranslationY());
    // An origin of 10.4 gives an offset of 0.4. The small allowance makes 9.9999 count as 10,
    // where a plain floor would start the canvas almost a whole pixel early.
    const juce::Point<float> offset (origin.x - std::floor (origin.x + 1.0e-3f), origin.y - std::floor (origin.y + 1.0e-3f));

    // The canvas only grows, in steps, so that the steps of a resize do not each make a new one;
    // the display draws into its top-left corner and the window's clip keeps the rest out.
    const int w = (int) std::ceil (offset.x + (float) getWidth() * across - 1.0e-3f);
    const int h = (int) std::ceil (offset.y + (float) getHeight() * down - 1.0e-3f);
    if (canvas.getWidth() < w || canvas.getHeight() < h)
    {
        // Rounds up to a multiple of 128: 451 becomes 512, which serves until 513 are needed and
        // 640 are made. A side that is already large enough keeps its size.
        const auto grown = [] (int needed, int had) { return needed <= had ? had : (needed + 127) / 128 * 128; };
        canvas =
            juce::Image (juce::Image::RGB, grown (w, canvas.getWidth()), grown (h, canvas.getHeight()), false, juce::SoftwareImageType());
    }
    Curve::Canvas target { canvas, juce::AffineTransform::scale (across, down).translated (offset), fills };
    {
        juce::Graphics onCanvas (canvas);
        onCanvas.addTransform (target.toPixels);
        // Set after the transform, so the clip is read in the display's units. Canvas pixels
        // outside it may hold an older frame, and g's own clip keeps them off the screen.
        onCanvas.reduceClipRegion (clip);
        backdrop (onCanvas);
        painter.paint (onCanvas, picture, &target);
    }
    // Each canvas pixel onto one of the screen's: a plain copy, never a resampling.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Undoes the offset and the density so that g's own transform lands on whole pixels: with an
    // origin of 10.4 and a density of 2, canvas pixel 0 goes to -0.2 and from there to 10. The
    // unused part of a larger canvas is cut off.
    g.drawImageTransformed (canvas.getClippedImage ({ 0, 0, w, h }),
                            juce::AffineTransform::translation (-offset.x, -offset.y).scaled (1.0f / across, 1.0f / down));
    ++canvasPaints;
    return true;
}

void CurveDisplay::paint (juce::Graphics& g)
{
    Curve::CurvePicture picture { getLocalBounds(), scale, plot(), state.model(), carveShape(),          state.noSidechain(),
                                  state.status(),   false, 0.0f,   strip,         plotArea().getBottom() };
    const auto detection = readDetectionStatus (processor);
    picture.hasDetectedRoot = detection.hasRoot;
    picture.detectedRoot = detection.rootFrequency;
    if (! paintOnCanvas (g, picture))
    {
        if (backdrop != nullptr)
            backdrop (g);
        painter.paint (g, picture);
    }
    state.painted();
}
} // namespace Thudlantern
