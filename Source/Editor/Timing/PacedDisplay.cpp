#include "Editor/Timing/PacedDisplay.h"

namespace Thudlantern
{
PacedDisplay::PacedDisplay (juce::Component& d, VBlankDispatcher* b, FramePacer* p, MillisecondClock c, Step s)
    : display (d), blanks (b), pacer (p), clock (std::move (c)), step (std::move (s))
{
    if (blanks != nullptr)
        blankHandle = blanks->add ([this] (double t) { frame (t); });
    startTimerHz (30);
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
    step (s.dt, s.render);
}

void PacedDisplay::repaint (juce::Rectangle<int> area)
{
    ++requests;
    lastArea = area;
    areas.add (area);
    display.repaint (area);
}

void PacedDisplay::repaint (juce::Component& child)
{
    ++requests;
    lastArea = child.getBounds();
    areas.add (lastArea);
    child.repaint();
}

void PacedDisplay::watchdog()
{
    double dt = 0;
    if (timing.watchdog (clock(), dt))
        step (dt, true);
}
} // namespace Thudlantern
