#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Thudlantern
{
// A still picture of the window, stretched over it while the user drags the resize corner, so the
// heavy displays are not laid out and painted again on every mouse step. The real window shows
// again once the drag pauses for 150 ms.
class ResizeStandIn : public juce::Component, private juce::Timer
{
public:
    static constexpr int kSettleMs = 150;   // pause in a drag before the real window shows
    static constexpr int kRecaptureMs = 60; // then a fresh picture for the drag's next step

    explicit ResizeStandIn (juce::Component& owner);

    void captureSnapshot();
    bool hasSnapshot() const noexcept { return snapshot.isValid(); }
    void dropSnapshot() { snapshot = {}; }

    // One layout pass of the owner during a corner drag (or any resize while showing).
    void coverLayoutPass();
    void hideStandIn();

    void setCornerDragActive (bool active) noexcept { cornerDragActive = active; }
    bool isCornerDragActive() const noexcept { return cornerDragActive; }
    void stop() { stopTimer(); }

    // Public so tests can step the settle timer without waiting for it.
    void timerCallback() override;
    int pendingTimerMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    void paint (juce::Graphics&) override;

private:
    bool ownerCanBeCaptured() const;

    juce::Component& owner;
    juce::Image snapshot;
    bool cornerDragActive = false;
    bool recapturePending = false;
};
} // namespace Thudlantern
