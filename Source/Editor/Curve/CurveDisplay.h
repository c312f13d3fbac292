#pragma once

#include "Editor/Curve/CurveDisplayState.h"
#include "Editor/Curve/CurvePainter.h"
#include "Editor/Layout/CurveStrip.h"
#include "Editor/ReaderClaim.h"
#include "Editor/Shape/RootJogLabel.h"
#include "Editor/Timing/DisplayClock.h"
#include "Editor/Timing/FramePacer.h"
#include "Editor/Timing/PacedDisplay.h"
#include "Processor/AnalysisFeeds.h"
#include "Quillforge/Kit/Buttons/SegmentButtons.h"
#include "Quillforge/Kit/Compat/JuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ThudlanternProcessor;

namespace Thudlantern
{
// The big screen: bass before and after the carve, the kick's live spectrum, their overlap, the
// carve curve, the frequency grid around the root and, under the plot, the strip with the root,
// its frequency, the detection buttons and the status line. Drag or wheel the plot to move the root.
class CurveDisplay : public juce::Component
{
public:
    CurveDisplay (ThudlanternProcessor& processor, VBlankDispatcher* blanks, FramePacer* pacer,
                  MillisecondClock clock = systemMilliseconds());
    ~CurveDisplay() override;

    std::function<void (bool)> onRootDragChanged;

    void setScale (float s);
    float getScale() const noexcept { return scale; }

    // One vertical blank at t seconds (the editor's dispatcher calls it; so do tests).
    void frame (double timestampSeconds) { paced.frame (timestampSeconds); }
    // The 30 Hz watchdog's work; public so tests can step it.
    void watchdog() { paced.watchdog(); }
    // What the frames asked to repaint (tests check that an idle display paints nothing).
    PacedDisplay& pacing() noexcept { return paced; }

    juce::String statusLine() const;

    // Drops the cached status fitting and carve dashes (after a font or colour change); the next
    // paint builds them again.
    void invalidateCaches();

    // What lies under the display in its window (the panel), painted into a Graphics whose origin
    // is the display's top-left. With one the display is opaque: it paints that itself and then
    // composes each frame on a canvas of its own, where the spectra fill several times faster; the
    // window no longer paints the panel under it.
    void setBackdrop (std::function<void (juce::Graphics&)> paintBackdrop);
    // Whether frames are composed on the canvas (when a backdrop is set, at any screen density). Off,
    // the display draws straight into the window as the framework paints it; the window benchmark
    // compares the two.
    void setCanvasAllowed (bool allowed);
    // Paints composed on the canvas so far.
    int paintsOnCanvas() const noexcept { return canvasPaints; }
    const Curve::CurveModel& model() const noexcept { return state.model(); }
    bool readsAnalysers() const noexcept { return kickClaim.isHeld() && bassClaim.isHeld() && snapshotClaim.isHeld(); }
    bool isDragging() const noexcept { return dragging; }
    bool isWheelGestureOpen() const noexcept { return wheelGestureOpen; }
    Curve::Plot plot() const;
    // The strip's places, as the last layout pass left them.
    const Layout::CurveStrip& stripLayout() const noexcept { return strip; }

    RootJogLabel rootLabel;
    Quillforge::AutoDetectButton autoDetectButton;
    Quillforge::SubPunchButton subPunchButton;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent& e) override { mouseMove (e); }
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void update (double dt, bool render);
    void layoutStrip();
    bool inPlot (juce::Point<float>) const;
    bool sidechainUsable() const;
    void endWheelGesture();
    Curve::CarveShape carveShape() const;

    // The processor's published records (and, when asked and this display holds the claims, the
    // analysers' newest frames) as plain readings.
    Curve::DisplayReadings read (double dt, bool render, bool fromAnalysers);

    ThudlanternProcessor& processor;
    AnalysisFeeds feeds;

    // One reader per triple buffer: only the display holding all three claims reads them.
    ReaderClaim kickClaim, bassClaim, snapshotClaim;

    float scale = 1.0f;
    float stripHeight = Curve::kDesignStripHeight;
    Curve::CurveDisplayState state;
    Curve::CurvePainter painter;

    std::function<void (juce::Graphics&)> backdrop;
    bool canvasAllowed = true;
    juce::Image canvas; // at least the display's size in the screen's pixels, plus the one its edge falls in
    int canvasPaints = 0;
    Quillforge::FastFill fills;
    bool paintOnCanvas (juce::Graphics&, const Curve::CurvePicture&);

    bool dragging = false;
    float dragStartX = 0;
    double dragStartHz = 0;
    bool wheelGestureOpen = false;
    Quillforge::Compat::TimedCallback wheelTimer;

    Layout::CurveStrip strip;
    // The strip's text widths at scale 1, measured from its fonts once per display.
    static Layout::StripTextWidths measureStripTexts();
    const Layout::StripTextWidths stripTexts = measureStripTexts();

public:
    // The plot with the labels and the marker under it: what a frame repaints when only the
    // curves moved.
    juce::Rectangle<int> plotArea() const;

private:
    PacedDisplay paced; // last: it steps the members above
};
} // namespace Thudlantern
