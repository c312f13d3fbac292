#pragma once

#include <array>
#include <functional>
#include <vector>

namespace Thudlantern
{
// Decides on which vertical blanks the animated displays redraw, so they run at about 60 frames a
// second whatever the monitor's rate, and so every display asking on the same blank gets the same
// answer. Message thread only.
class FramePacer
{
public:
    bool shouldRenderFrame (double timestampSeconds);

    // The number of blanks between two drawn frames the pacer currently uses (1 at 60 Hz or less).
    int divisor() const;

private:
    static constexpr int kIntervals = 15;
    // Intervals outside this band are stalls or duplicates and would drag the median off.
    static constexpr double kShortestInterval = 0.002, kLongestInterval = 0.05;

    std::array<double, kIntervals> intervals {};
    int writeIndex = 0, count = 0;
    bool hasLast = false;
    double lastTimestamp = 0.0;
    int frameCounter = 0;
    bool lastDecision = true;
};

// JUCE 7's vertical-blank callback carries no time. The editor owns one of these, attaches it to a
// vertical-blank source and takes one time per blank, then hands that same time to every display,
// so the pacer advances once per blank however many displays are open. Tests call blank() directly.
class VBlankDispatcher
{
public:
    using Listener = std::function<void (double timestampSeconds)>;
    using Clock = std::function<double()>; // seconds

    explicit VBlankDispatcher (Clock clockToUse);

    // Returns a handle for remove(); displays add themselves when they open and remove on close.
    int add (Listener listener);
    void remove (int handle);

    // One vertical blank: one time for all.
    void blank();
    // One vertical blank at a given time (tests, offline renders).
    void blankAt (double timestampSeconds);

private:
    Clock clock;
    std::vector<std::pair<int, Listener>> listeners;
    int nextHandle = 1;
};
} // namespace Thudlantern
