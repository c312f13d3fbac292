#pragma once

#include "Quillforge/Kit/Knob/KnobSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ThudlanternProcessor;

namespace Thudlantern
{
// The release knob's two faces, as the processor's ReleaseSync says which one shows: attached to
// "release" in milliseconds, or, with release sync on, detached and showing a note division over
// the milliseconds that division lasts at the tempo, with its moves going to "releaseSyncDivision".
// A gesture open across a switch carries on, on the new target. Message thread only.
class ReleaseKnobMode
{
public:
    ReleaseKnobMode (ThudlanternProcessor&, Quillforge::KnobSlider& releaseKnob);
    // Ends a gesture the knob opened: it must not outlive the window.
    ~ReleaseKnobMode();

    // Puts the knob on the face ReleaseSync asks for, if it is not on it already.
    void showAskedMode();
    // One step of the window's timer: the face, and in sync mode the division's time at the
    // current tempo. True when anything the knob shows changed.
    bool follow();

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void setMode (bool sync);
    void installSyncHandlers();
    void installMillisecondHandlers();
    // Sync mode: sets the division and puts the knob on its milliseconds; the caller holds the
    // gesture.
    void setDivision (int index);

    ThudlanternProcessor& processor;
    Quillforge::KnobSlider& knob;
    std::unique_ptr<SliderAttachment> attachment; // only while the knob shows milliseconds
    bool sync = false, initialised = false, divisionGestureOpen = false, releaseDragOpen = false;
};
} // namespace Thudlantern
