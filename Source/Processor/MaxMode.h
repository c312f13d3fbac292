#pragma once

#include "Processor/StateApplications.h"
#include "Processor/StateLocks.h"
#include "Quillforge/Threads/MessageThreadCall.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace Thudlantern
{
// Max mode: depth, width and slope pushed to their maxima and back. It also turns on by itself
// when the user drags all three to their maxima, remembering where they were before, and off when
// any of them leaves its maximum. Its state lives in the parameter tree's root properties, so it
// travels with saved states, slots and undo.
class MaxMode : private juce::AudioProcessorParameter::Listener
{
public:
    // While a whole state is applied nothing is followed.
    MaxMode (juce::AudioProcessorValueTreeState& tree, const StateApplications& applications, StateLocks& locks);
    ~MaxMode() override;

    bool isEnabled() const noexcept { return enabled.load(); }

    // Message thread: the max control.
    void toggle();
    // Message thread: after the tree was replaced as a whole.
    void syncFromTree();
    // Message thread: what the parameter callbacks of other threads left to do. The owner's ticker
    // calls it.
    void runFollowUps();

private:
    // May be called on the audio thread by host automation: only atomics and a trigger.
    void parameterValueChanged (int parameterIndex, float normalisedValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    float currentValue (size_t index) const;
    bool anyGestureActive() const;
    bool isAtMax() const;
    void writeToTree();
    void writeTreeWhileLocked(); // both state locks held
    void updateFromValues (float depth, float width, float slope);
    int indexOf (int parameterIndex) const;
    void followMovedValues();

    juce::AudioProcessorValueTreeState& tree;
    const StateApplications& applications;
    StateLocks& locks;

    // In depth, width, slope order. The saved and follow values are written from whichever thread
    // delivers the parameter callbacks, hence atomics.
    std::array<juce::RangedAudioParameter*, 3> parameters {};
    std::atomic<bool> enabled { false };
    std::array<std::atomic<float>, 3> savedBeforeMax {};
    std::array<std::atomic<bool>, 3> gestureActive {};
    std::array<std::atomic<float>, 3> followValues {};

    Quillforge::MessageThreadCall treeWriter { [this] { writeToTree(); } };
    Quillforge::MessageThreadCall valueFollow { [this] { followMovedValues(); } };

    JUCE_DECLARE_NON_COPYABLE (MaxMode)
};
} // namespace Thudlantern
