#pragma once

#include "Processor/MaxValues.h"
#include "Quillforge/Runtime/Threads/MessageThreadCall.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace Thudlantern
{
class SavedState;

// Max mode: depth, width and slope pushed to their maxima and back. It also turns on by itself
// when the user drags all three to their maxima, remembering where they were before, and off when
// any of them leaves its maximum. Its values (on or off, where to return to) are the saved
// state's, so they travel with saved states, slots and undo; this class only decides them.
class MaxMode : private juce::AudioProcessorParameter::Listener
{
public:
    MaxMode (juce::AudioProcessorValueTreeState& tree, SavedState& state);
    ~MaxMode() override;

    bool isEnabled() const noexcept;

    // Message thread: the max control.
    void toggle();
    // Message thread: what the parameter callbacks of other threads left to do. The owner's ticker
    // calls it.
    void runFollowUps();

private:
    // May be called on the audio thread by host automation: only atomics and a trigger.
    void parameterValueChanged (int parameterIndex, float normalisedValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    float currentValue (size_t index) const;
    bool anyGestureActive() const;
    void updateFromValues (float depth, float width, float slope);
    int indexOf (int parameterIndex) const;
    void followMovedValues();

    SavedState& state; // nothing is followed while it applies a whole state

    // In depth, width, slope order. The follow values are written from whichever thread delivers
    // the parameter callbacks, hence atomics.
    const MaxParameters parameters;
    std::array<std::atomic<bool>, 3> gestureActive {};
    std::array<std::atomic<float>, 3> followValues {};

    Quillforge::MessageThreadCall valueFollow { [this] { followMovedValues(); } };

    JUCE_DECLARE_NON_COPYABLE (MaxMode)
};
} // namespace Thudlantern
