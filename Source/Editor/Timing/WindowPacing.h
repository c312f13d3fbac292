#pragma once

#include "Editor/Timing/PacedDisplay.h"
#include "Editor/Timing/VBlankSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Thudlantern
{
// When the window's animated displays step, and how often the window's own timer runs. They step on
// the screen's vertical blanks while anything on them moves; a window where nothing moves (no
// audio, no hand on a control) lets the blanks go rather than wake 60 times a second, and its timer
// steps the displays until one of them asks to repaint again. Message thread only.
class WindowPacing
{
public:
    // The window's timer: twenty times a second, and four while the window is still and nothing the
    // timer follows changed.
    static constexpr int kPollHz = 20, kStillPollHz = 4;

    // `followVerticalBlanks` false: the displays step only when blanks().blankAt is called (tests,
    // offline pictures), and the timer never slows down.
    WindowPacing (juce::Component& window, bool followVerticalBlanks);

    // What the displays are made with; they must go before this.
    VBlankDispatcher& blanks() noexcept { return vblank.dispatcher; }
    FramePacer& pacer() noexcept { return vblank.pacer; }

    // The displays whose stillness decides; each must outlive this or never be stepped again.
    void pace (std::vector<PacedDisplay*> displays) { paced = std::move (displays); }
    // Starts the blanks (when the window follows them).
    void start();
    bool followsVerticalBlanks() const noexcept { return vblank.isAttached(); }

    // One step of the window's timer, after whatever it follows was looked at (`changed`: something
    // was). Returns the rate the timer should run at from now on.
    int step (bool changed);

private:
    bool allQuiet() const;
    void setWatchdogs (bool running);

    juce::Component& window;
    const bool followVerticalBlanks;
    VBlankSource vblank;
    std::vector<PacedDisplay*> paced;
};
} // namespace Thudlantern
