#pragma once

#include "Editor/Layout/TopRowGeometry.h"
#include "Editor/Timing/DisplayClock.h"
#include "Editor/Timing/FramePacer.h"
#include "Editor/Timing/PacedDisplay.h"
#include "Editor/TopRow/TopRowMaths.h"
#include "Quillforge/Kit/Buttons/SegmentButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ThudlanternProcessor;

namespace Thudlantern
{
// The strip above the curve display: kick and bass level bars, the headroom readout and the six
// segment buttons (undo, redo, A/B, copy, delta, bypass).
class DisplayTopRow : public juce::Component
{
public:
    // The dispatcher and pacer are the editor's (either may be null); the clock is for tests.
    DisplayTopRow (ThudlanternProcessor& processor, VBlankDispatcher* blanks, FramePacer* pacer,
                   MillisecondClock clock = systemMilliseconds());
    ~DisplayTopRow() override;

    void setScale (float s);

    // One vertical blank at t seconds: what the editor's dispatcher calls.
    void frame (double timestampSeconds) { paced.frame (timestampSeconds); }
    // The watchdog's work (the 30 Hz timer); public so tests can step it.
    void watchdog() { paced.watchdog(); }
    PacedDisplay& pacing() noexcept { return paced; }

    const TopRow::LevelBars& levels() const noexcept { return bars; }
    const juce::String& headroomText() const noexcept { return shownHeadroom; }
    float dimAmount() const noexcept { return dim; }

    // What a frame repaints when the bars moved, and when the headroom text changed.
    juce::Rectangle<int> barsArea() const;
    juce::Rectangle<int> headroomArea() const;

    Quillforge::PillButton undoButton { "undo", false }, redoButton { "redo", false }, copyButton { "copy", false },
        deltaButton { "delta", false }, bypassButton { "bypass", false };
    Quillforge::ABToggleButton abButton;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void update (double dt, bool render);
    void mirrorButtons();
    void placeHeadroom();
    bool sidechainUsable() const;
    bool bypassed() const;

    ThudlanternProcessor& processor;

    float scale = 1.0f;
    Layout::TopRowGeometry geometry;
    // The headroom block's text positions, worked out from the fonts once per size.
    struct HeadroomPlaces
    {
        juce::Font valueFont, unitFont, labelFont;
        float valueBaseline = 0, unitWidth = 0;
        int labelBaseline = 0;
    } headroomPlaces;
    TopRow::LevelBars bars;
    float kickPainted = TopRow::kFloorDb, bassPainted = TopRow::kFloorDb, dimPainted = -1.0f;
    float dim = 0.0f;
    bool dimInitialised = false;
    juce::String shownHeadroom;

    PacedDisplay paced; // last: it steps the members above
};
} // namespace Thudlantern
