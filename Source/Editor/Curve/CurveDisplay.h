#pragma once

#include "Editor/Curve/CurveModel.h"
#include "Editor/Curve/StatusLine.h"
#include "Editor/Layout/CurveStrip.h"
#include "Editor/ReaderClaim.h"
#include "Editor/Shape/RootJogLabel.h"
#include "Editor/Timing/DisplayClock.h"
#include "Editor/Timing/FramePacer.h"
#include "Editor/Timing/PacedDisplay.h"
#include "Processor/AnalysisFeeds.h"
#include "Quillforge/Buttons/SegmentButtons.h"
#include "Quillforge/Compat/JuceCompat.h"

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
    const Curve::CurveModel& model() const noexcept { return curves; }
    bool readsAnalysers() const noexcept { return kickClaim.isHeld() && bassClaim.isHeld() && snapshotClaim.isHeld(); }
    bool isDragging() const noexcept { return dragging; }
    bool isWheelGestureOpen() const noexcept { return wheelGestureOpen; }
    Curve::Plot plot() const;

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

    void paintGrid (juce::Graphics&, const Curve::Plot&);
    void paintSpectra (juce::Graphics&, const Curve::Plot&);
    void paintCarve (juce::Graphics&, const Curve::Plot&);
    void paintLabels (juce::Graphics&, const Curve::Plot&);
    void paintStrip (juce::Graphics&);
    void paintHelp (juce::Graphics&, const Curve::Plot&, float amount);

    ThudlanternProcessor& processor;
    AnalysisFeeds feeds;

    // One reader per triple buffer: only the display holding all three claims reads them.
    ReaderClaim kickClaim, bassClaim, snapshotClaim;

    float scale = 1.0f;
    float stripHeight = Curve::kDesignStripHeight;
    Curve::CurveModel curves;
    const BassCoverFrame* bassFrame = nullptr;
    KickSpectrumFrame capturedKick {};
    double capturedKickRoot = -1.0;
    juce::String shownRootName;
    bool lastPunch = false;

    bool dragging = false;
    float dragStartX = 0;
    double dragStartHz = 0;
    bool wheelGestureOpen = false;
    juce::TimedCallback wheelTimer;

    Layout::CurveStrip strip;
    // The strip's text widths at scale 1, measured from its fonts once per display.
    static Layout::StripTextWidths measureStripTexts();
    const Layout::StripTextWidths stripTexts = measureStripTexts();

    // Status fitting, keyed by the text, the scale and the field.
    struct StatusCache
    {
        juce::String source;
        float scale = 0;
        juce::Rectangle<float> field;
        Curve::StatusFit fit;
    } statusCache;

    // The help panel's text layout, keyed by the scale.
    struct HelpLayout
    {
        struct Column
        {
            juce::String numeral, text;
            juce::Rectangle<float> numeralBox;
            juce::StringArray lines;
            float left = 0, textWidth = 0, blockHeight = 0;
        };
        float scale = -1;
        Column columns[2];
        juce::Font numeralFont, textFont;
        float P = 0, halfW = 0, lineStep = 0, margin = 0, capI = 0;
    } help;
    const HelpLayout& helpLayout();

    // The set carve's dashes, keyed by the carve, the plot and the scale.
    struct DashKey
    {
        double root = -1;
        float width = 0, slope = 0, depth = 0, plotWidth = 0, plotTop = 0, plotHeight = 0, scale = 0;
        bool operator== (const DashKey& o) const
        {
            return root == o.root && width == o.width && slope == o.slope && depth == o.depth && plotWidth == o.plotWidth &&
                   plotTop == o.plotTop && plotHeight == o.plotHeight && scale == o.scale;
        }
    } dashKey;

    // What a painted frame showed besides the moving curves; an unchanged key and curves that did
    // not move mean the next frame would look the same and is not painted.
    struct PaintKey
    {
        double root = -1;
        float width = 0, slope = 0, depth = 0;
        juce::String status;
        bool hasRoot = false;
        float detectedRoot = 0;
        bool operator== (const PaintKey& o) const
        {
            return root == o.root && width == o.width && slope == o.slope && depth == o.depth && status == o.status &&
                   hasRoot == o.hasRoot && detectedRoot == o.detectedRoot;
        }
    } lastPainted;

public:
    // The plot with the labels and the marker under it: what a frame repaints when only the
    // curves moved.
    juce::Rectangle<int> plotArea() const;

private:
    // Reused every frame, so painting allocates nothing once the sizes are known.
    std::vector<juce::Point<float>> kickPoints, bassPoints, carvedPoints, overlapPoints;
    std::vector<juce::Point<float>> nearPoints, farPoints, reversedNear, reversedPoints, carvePoints;
    juce::Path kickArea, kickBand, kickLine, bassArea, bassBetween, bassLine, overlapArea;
    juce::Path carveCurve, carveDashes;
    Curve::DisplayArray carvedValues {}, overlapValues {};

    PacedDisplay paced; // last: it steps the members above
};
} // namespace Thudlantern
