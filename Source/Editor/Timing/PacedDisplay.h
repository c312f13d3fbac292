#pragma once

#include "Editor/Timing/DisplayClock.h"
#include "Editor/Timing/FramePacer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace Thudlantern
{
// What makes an animated display move: it steps on the editor's vertical blanks, paced to about 60
// frames a second, and from a 30 Hz watchdog when no blank came for 250 ms (a hidden window, a host
// that stops the blanks; while blanks come it only looks four times a second). Each step hands the display the time since the last one and
// whether this step may paint; the display repaints through it, so what its frames asked to repaint can be read.
class PacedDisplay : private juce::Timer
{
public:
    using Step = std::function<void (double dtSeconds, bool render)>;

    // The dispatcher and pacer are the editor's (either may be null: no blanks, or every blank
    // renders); the clock is for tests.
    PacedDisplay (juce::Component& display, VBlankDispatcher* blanks, FramePacer* pacer, MillisecondClock clock, Step step);
    ~PacedDisplay() override;

    // One vertical blank at t seconds.
    void frame (double timestampSeconds);
    // The watchdog's work; public so tests can step it.
    void watchdog();
    // The window stops the watchdog while it steps the display from a timer of its own instead of
    // the blanks (a still window), and starts it again with the blanks.
    void setWatchdogRunning (bool running);
    bool isWatchdogRunning() const { return isTimerRunning(); }

    std::uint32_t now() const { return clock(); }

    // Repaints an area of the display (its own coordinates) and counts it.
    void repaint (juce::Rectangle<int> area);
    // Repaints from the display's child that changed, counted in the display's coordinates.
    void repaint (juce::Component& child);

    // True once the display has asked for no repaint for half a second of steps: the window may
    // then stop its vertical blanks and step it from a slower timer.
    bool isQuiet() const noexcept { return stepsSinceRepaint >= kQuietSteps; }

    // Repaints asked for so far (an idle display asks for none), the last one's area, and the
    // areas asked for since the last take.
    int paintRequests() const noexcept { return requests; }
    juce::Rectangle<int> lastRepaintArea() const noexcept { return lastArea; }
    juce::RectangleList<int> takeRepaintedAreas() { return std::exchange (areas, {}); }

private:
    void timerCallback() override { watchdog(); }

    juce::Component& display;
    VBlankDispatcher* blanks;
    FramePacer* pacer;
    MillisecondClock clock;
    Step step;
    int blankHandle = 0;
    FrameTiming timing;
    static constexpr int kQuietSteps = 30;
    // The watchdog steps at 30 Hz while no blanks come and looks four times a second while they do.
    static constexpr int kSteppingHz = 30, kLookingHz = 4;
    int requests = 0, stepsSinceRepaint = 0;
    juce::Rectangle<int> lastArea;
    juce::RectangleList<int> areas;
};
} // namespace Thudlantern
