#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <unordered_set>
#include <vector>

namespace Quillforge
{
// Undo/redo of whole parameter states, one history per A/B slot. A state is recorded when a
// gesture ends, so a knob drag is one step; value changes without a gesture (automation, code)
// record nothing. The listener callbacks may come from the audio thread and only raise a flag.
class HistoryManager : public juce::AudioProcessorParameter::Listener, public juce::AsyncUpdater
{
public:
    HistoryManager (juce::AudioProcessorValueTreeState& tree, const juce::StringArray& excludedIds);
    ~HistoryManager() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;

    // Message thread.
    void undo();
    void redo();
    bool canUndo() const noexcept { return undoList.size() > 1; }
    bool canRedo() const noexcept { return ! redoList.empty(); }

    void setRestoring (bool isRestoring) noexcept { restoring.store (isRestoring); }
    bool isRestoring() const noexcept { return restoring.load(); }

    // The active history restarts from the live state (after a load).
    void resetActiveHistory();
    // The inactive slot's history restarts from its stored state.
    void resetInactiveHistory (const juce::ValueTree& state);
    // A slot switch: the other slot's history becomes the active one.
    void swapWithOther();

    // Replaces the live state with a stored one, leaving the excluded parameters as they are.
    void applyState (const juce::ValueTree& state);

    size_t getNumUndoEntries() const noexcept { return undoList.size(); }

private:
    juce::AudioProcessorValueTreeState* tree;
    std::vector<juce::ValueTree> undoList, redoList;
    std::vector<juce::ValueTree> otherUndoList, otherRedoList;
    std::atomic<bool> restoring { false };
    std::unordered_set<juce::RangedAudioParameter*> excluded;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (HistoryManager)
};

// Replaces the live state with a stored one; the kept parameters keep their live values throughout.
void replaceStateKeeping (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& state,
                          const std::vector<juce::RangedAudioParameter*>& kept);
} // namespace Quillforge
