#include "Processor/PresetSlotManager.h"

#include "Processor/LoadedState.h"
#include "Processor/ParameterIds.h"
#include "Quillforge/HistoryManager.h"

namespace Thudlantern
{
namespace keys = StateKeys;

PresetSlotManager::PresetSlotManager (juce::AudioProcessorValueTreeState& t, Quillforge::HistoryManager* h,
                                      const juce::StringArray& excludedIds)
    : tree (&t), history (h), slotA (t.copyState()), slotB (t.copyState())
{
    for (const auto& parameterId : excludedIds)
        if (auto* parameter = t.getParameter (parameterId))
            excluded.push_back (parameter);
}

void PresetSlotManager::takePendingHistory()
{
    if (history != nullptr)
        history->handleUpdateNowIfNeeded();
}

void PresetSlotManager::switchSlot()
{
    takePendingHistory();
    if (history != nullptr)
        history->swapWithOther();

    (slotAIsActive ? slotA : slotB) = tree->copyState();
    slotAIsActive = ! slotAIsActive;

    if (history != nullptr)
        history->setRestoring (true);
    Quillforge::replaceStateKeeping (*tree, slotAIsActive ? slotA : slotB, excluded);
    if (history != nullptr)
        history->setRestoring (false);
}

void PresetSlotManager::copySlotToOther()
{
    takePendingHistory();
    auto& other = slotAIsActive ? slotB : slotA;
    other = tree->copyState();
    if (history != nullptr)
        history->resetInactiveHistory (other);
}

void PresetSlotManager::appendSlotsTo (juce::XmlElement& chunk) const
{
    for (const auto& [slot, tag] : { std::pair { &slotA, keys::presetSlotA }, std::pair { &slotB, keys::presetSlotB } })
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
    slot.copyPropertiesAndChildrenFrom (loaded, nullptr);
    // A snapshot inside a slot would reach the live tree on a switch and outlive the real one.
    tidyLoadedState (slot, *tree);
    return slot;
}

void PresetSlotManager::loadSlotsFrom (const juce::XmlElement& chunk, bool aIsActive)
{
    slotAIsActive = aIsActive;
    auto lastSlot = [&chunk] (const char* tag)
    {
        const juce::XmlElement* last = nullptr;
        for (auto* child : chunk.getChildWithTagNameIterator (tag))
            last = child;
        return last;
    };
    const auto* a = lastSlot (keys::presetSlotA);
    const auto* b = lastSlot (keys::presetSlotB);
    slotA = a != nullptr ? slotTreeFrom (*a) : tree->copyState();
    slotB = b != nullptr ? slotTreeFrom (*b) : tree->copyState();
}
} // namespace Thudlantern
