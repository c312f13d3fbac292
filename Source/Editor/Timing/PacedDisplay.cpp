/*
 * Steps reach the display by two routes, the editor's blanks through frame and the timer through
 * watchdog, and both ask the one FrameTiming for the elapsed time. Repaints made through this
 * class reset the count of quiet steps that each route raises.
 */
#include "Editor/Timing/PacedDisplay.h"

namespace Thudlantern
{
PacedDisplay::PacedDisplay (juce::Component& d, VBlankDispatcher* b, FramePacer* p, MillisecondClock c, Step s)
    : display (d), blanks (b), pacer (p), clock (std::move (c)), step (std::move (s))
{
    if (blanks != nullptr)
        blankHandle = blanks->add ([this] (double t) { frame (t); });
    startTimerHz (kSteppingHz);
}

PacedDisplay::~PacedDisplay()
{
    stopTimer();
    if (blanks != nullptr)
        blanks->remove (blankHandle);
}

void PacedDisplay::frame (double t)
{
    const auto s = timing.blank (t, pacer, clock());
    // Counted before the step, so that a repaint asked for inside it leaves the count at zero.
    ++stepsSinceRepaint;
    step (s.dt, s.render);
}

void PacedDisplay::repaint (juce::Rectangle<int> area)
{
    ++requests;
    stepsSinceRepaint = 0;
    lastArea = area;
    areas.add (area);
    display.repaint (area);
}

void PacedDisplay::repaint (juce::Component& child)
{
    ++requests;
    stepsSinceRepaint = 0;
    lastArea = child.getBounds();
    areas.add (lastArea);
    child.repaint();
}

void PacedDisplay::setWatchdogRunning (bool running)
{
    if (! running)
        stopTimer();
    else if (! isTimerRunning())
        startTimerHz (kLookingHz);
}

void PacedDisplay::watchdog()
{
    double dt = 0;
    const bool stepping = timing.watchdog (clock(), dt);
    // Waking 30 times a second only to find that blanks came costs an idle window more than all
    // its drawing; four looks a second notice silence soon enough.
    const int hz = stepping ? kSteppingHz : kLookingHz;
    // Starting a timer restarts its countdown, so it is touched only when the rate changes.
    if (getTimerInterval() != 1000 / hz)
        startTimerHz (hz);
    if (stepping)
    {
        ++stepsSinceRepaint;
        step (dt, true);
    }
}
} // namespace Thudlantern
