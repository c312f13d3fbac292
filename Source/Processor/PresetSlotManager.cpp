/*
 * Holds two stored copies of the parameter state and moves them between the live tree and the
 * saved chunk. A switch or a copy first snapshots the live tree; the caller applies what a switch
 * returns. Saving gives each slot its own tag, by which loading finds it again.
 */
#include "Processor/PresetSlotManager.h"

#include "Processor/LoadedState.h"
#include "Processor/ParameterIds.h"

namespace Thudlantern
{
namespace keys = StateKeys;

PresetSlotManager::PresetSlotManager (juce::AudioProcessorValueTreeState& t) : tree (&t), slotA (t.copyState()), slotB (t.copyState()) {}

juce::ValueTree PresetSlotManager::switchSlot()
{
    (slotAIsActive ? slotA : slotB) = tree->copyState();
    // Flipped before the store above, the live state would overwrite the slot about to be
    // returned.
    slotAIsActive = ! slotAIsActive;
    return slotAIsActive ? slotA : slotB;
}

const juce::ValueTree& PresetSlotManager::copySlotToOther()
{
    auto& other = slotAIsActive ? slotB : slotA;
    other = tree->copyState();
    return other;
}

void PresetSlotManager::appendSlotsTo (juce::XmlElement& chunk, const juce::ValueTree& a, const juce::ValueTree& b)
{
    for (const auto& [slot, tag] : { std::pair { &a, keys::presetSlotA }, std::pair { &b, keys::presetSlotB } })
    {
        if (auto xml = slot->createXml())
        {
            xml->setTagName (tag);
            chunk.addChildElement (xml.release());
        }
    }
}

juce::ValueTree PresetSlotManager::slotTreeFrom (const juce::XmlElement& slotElement) const
{
    auto loaded = juce::ValueTree::fromXml (slotElement);
    juce::ValueTree slot (keys::parameterTreeType);
    // A tree's type is fixed once made, so the contents go into a new PARAMS tree.
    slot.copyPropertiesAndChildrenFrom (loaded, nullptr);
    // A snapshot inside a slot would reach the live tree on a switch and outlive the real one.
    tidyLoadedState (slot, *tree);
    return slot;
}

void PresetSlotManager::loadSlotsFrom (const juce::XmlElement& chunk, bool aIsActive, const juce::ValueTree& loadedState)
{
    slotAIsActive = aIsActive;
    auto lastSlot = [&chunk] (const char* tag)
    {
        // With duplicate tags the last child wins; null means none.
        const juce::XmlElement* last = nullptr;
        for (auto* child : chunk.getChildWithTagNameIterator (tag))
            last = child;
        return last;
    };
    const auto* a = lastSlot (keys::presetSlotA);
    const auto* b = lastSlot (keys::presetSlotB);
    // ValueTree handles share their data: without createCopy() two missing slots would be one
    // tree.
    slotA = a != nullptr ? slotTreeFrom (*a) : loadedState.createCopy();
    slotB = b != nullptr ? slotTreeFrom (*b) : loadedState.createCopy();
}
} // namespace Thudlantern
