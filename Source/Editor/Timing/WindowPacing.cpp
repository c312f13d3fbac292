#include "Editor/Timing/WindowPacing.h"

namespace Thudlantern
{
WindowPacing::WindowPacing (juce::Component& w, bool follow) : window (w), followVerticalBlanks (follow) {}

void WindowPacing::start()
{
    if (followVerticalBlanks)
        vblank.attachTo (window);
}

bool WindowPacing::allQuiet() const
{
    for (auto* display : paced)
        if (! display->isQuiet())
            return false;
    return true;
}

// While the window's timer steps the displays it is their watchdog too.
void WindowPacing::setWatchdogs (bool running)
{
    for (auto* display : paced)
        display->setWatchdogRunning (running);
}

int WindowPacing::step (bool changed)
{
    if (! followVerticalBlanks)
        return kPollHz;
    if (vblank.isAttached())
    {
        if (allQuiet())
        {
            vblank.detach();
            setWatchdogs (false);
        }
    }
    else
    {
        vblank.dispatcher.blank();
        if (! allQuiet())
        {
            vblank.attachTo (window);
            setWatchdogs (true);
        }
    }
    // What the timer follows changes from the host's side, mostly while the displays run too: a
    // still window where nothing changed looks four times a second, and at once twenty again.
    return ! vblank.isAttached() && ! changed ? kStillPollHz : kPollHz;
}
} // namespace Thudlantern
