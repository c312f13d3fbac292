#pragma once

#include "Quillforge/Runtime/Threads/MessageThreadCall.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <unordered_set>
#include <vector>

namespace Quillforge
{
// Undo/redo of whole parameter states, one history per A/B slot. A state is recorded when a
// gesture ends, so a knob drag is one step; value changes without a gesture (automation, code)
// record nothing. Each slot keeps its last `maxSteps` steps; older ones are dropped.
//
// The listener callbacks may come from the audio thread and only raise a flag; the owner's
// message-thread ticker calls recordIfDue(). The lists are read and changed under the owner's
// lock (`listsLock`), so other threads may load or save while the message thread records. The
// owner applies the states the steps return, and says when gestures are its own (`holdingOff`:
// while it applies a whole state), which then record nothing.
class HistoryManager : public juce::AudioProcessorParameter::Listener
{
public:
    static constexpr size_t maxSteps = 100;

    // `holdingOff` is asked on whichever thread ends a gesture, the audio thread included: it must
    // neither lock nor allocate.
    HistoryManager (juce::AudioProcessorValueTreeState& tree, const juce::StringArray& excludedIds, juce::CriticalSection& listsLock,
                    std::function<bool()> holdingOff);
    ~HistoryManager() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // Message thread: records the state a finished gesture left, if one is waiting.
    void recordIfDue();
    // The same for a caller that may already hold the lists' lock (a slot switch or copy inside
    // the owner's state lock): it goes around the recorder, whose own lock is everywhere else taken
    // outside the lists' lock.
    void recordIfDueUnderListsLock();

    // Message thread: a step back or forward in the lists; returns the state to apply, or an
    // invalid tree when there is no step. The owner applies it, keeping the excluded parameters as
    // they are (replaceStateKeeping).
    juce::ValueTree stepBack();
    juce::ValueTree stepForward();

    bool canUndo() const;
    bool canRedo() const;

    // The active history restarts from the given state (the live state after a load).
    void resetActiveHistory (const juce::ValueTree& state);
    // The inactive slot's history restarts from its stored state.
    void resetInactiveHistory (const juce::ValueTree& state);
    // A slot switch: the other slot's history becomes the active one.
    void swapWithOther();

    size_t getNumUndoEntries() const;

    const std::vector<juce::RangedAudioParameter*>& getExcluded() const noexcept { return excludedList; }

private:
    void record();
    void recordWhileLocked(); // under `lock`
    void takePendingRecord(); // under `lock`

    juce::AudioProcessorValueTreeState* tree;
    juce::CriticalSection& lock;
    // The active slot's lists and the other slot's; read and changed only under `lock`.
    std::vector<juce::ValueTree> undoList, redoList;
    std::vector<juce::ValueTree> otherUndoList, otherRedoList;
    const std::function<bool()> holdingOff;
    // Fixed once constructed, so any thread reads them.
    std::unordered_set<juce::RangedAudioParameter*> excluded;
    std::vector<juce::RangedAudioParameter*> excludedList;
    // Raised by whichever thread ends a gesture (lock-free); run on the message thread.
    MessageThreadCall recorder { [this] { record(); } };

    JUCE_DECLARE_NON_COPYABLE (HistoryManager)
};

// A copy of a stored state that carries the live values of the kept parameters.
juce::ValueTree keepingLiveValues (const juce::ValueTree& state, const std::vector<juce::RangedAudioParameter*>& kept);

// Replaces the live state with a stored one; the kept parameters keep their live values throughout.
void replaceStateKeeping (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& state,
                          const std::vector<juce::RangedAudioParameter*>& kept);
} // namespace Quillforge
