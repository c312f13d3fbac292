#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace Quillforge
{
class HistoryManager;
}

namespace Thudlantern
{
// The two stored states the user flips between. The active slot's stored tree is only refreshed
// when it is left, so the live tree is always the truth for the active slot. Bypass and delta are
// excluded: switching slots must never silence or solo the track behind the user's back.
// Message thread only.
class PresetSlotManager
{
public:
    PresetSlotManager (juce::AudioProcessorValueTreeState& tree, Quillforge::HistoryManager* history, const juce::StringArray& excludedIds);

    bool isSlotAActive() const noexcept { return slotAIsActive; }
    const juce::ValueTree& getSlot (bool a) const noexcept { return a ? slotA : slotB; }

    void switchSlot();
    void copySlotToOther();

    // Saving: the slots as children of the chunk's root.
    void appendSlotsTo (juce::XmlElement& chunk) const;
    // Loading: takes the slots from a chunk; a missing slot takes the live (just loaded) state.
    void loadSlotsFrom (const juce::XmlElement& chunk, bool aIsActive);

    // A stored tree in the live tree's form: no nested slots, no chunk-only attributes.
    juce::ValueTree slotTreeFrom (const juce::XmlElement& slotElement) const;

private:
    void takePendingHistory();

    juce::AudioProcessorValueTreeState* tree;
    Quillforge::HistoryManager* history;
    std::vector<juce::RangedAudioParameter*> excluded;
    juce::ValueTree slotA, slotB;
    bool slotAIsActive = true;
};

} // namespace Thudlantern
