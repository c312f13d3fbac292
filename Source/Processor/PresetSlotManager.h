#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Thudlantern
{
// The two stored states the user flips between. The active slot's stored tree is only refreshed
// when it is left, so the live tree is always the truth for the active slot. Bypass and delta are
// excluded: switching slots must never silence or solo the track behind the user's back.
// The saved state owns it, calls it under its contents lock and applies the states it returns;
// the slots' histories are the saved state's too.
class PresetSlotManager
{
public:
    explicit PresetSlotManager (juce::AudioProcessorValueTreeState& tree);

    bool isSlotAActive() const noexcept { return slotAIsActive; }
    const juce::ValueTree& getSlot (bool a) const noexcept { return a ? slotA : slotB; }

    // Stores the live state in the slot being left, makes the other slot active and returns its
    // stored state, for the owner to apply.
    juce::ValueTree switchSlot();
    // Stores the live state in the inactive slot and returns it.
    const juce::ValueTree& copySlotToOther();

    // Saving: two stored slots as children of the chunk's root.
    static void appendSlotsTo (juce::XmlElement& chunk, const juce::ValueTree& a, const juce::ValueTree& b);
    // Loading: takes the slots from a chunk; a missing slot takes the state being loaded.
    void loadSlotsFrom (const juce::XmlElement& chunk, bool aIsActive, const juce::ValueTree& loadedState);

    // A stored tree in the live tree's form: no nested slots, no chunk-only attributes.
    juce::ValueTree slotTreeFrom (const juce::XmlElement& slotElement) const;

private:
    juce::AudioProcessorValueTreeState* tree;
    juce::ValueTree slotA, slotB;
    bool slotAIsActive = true;
};

} // namespace Thudlantern
