#include "Processor/PresetSlotManager.h"

#include "Processor/LoadedState.h"
#include "Processor/ParameterIds.h"
#include "Quillforge/HistoryManager.h"

namespace Thudlantern
{
namespace keys = StateKeys;

PresetSlotManager::PresetSlotManager (juce::AudioProcessorValueTreeState& t, Quillforge::HistoryManager* h, juce::StringArray excluded)
    : tree (&t), history (h), excludedIds (std::move (excluded)), slotA (t.copyState()), slotB (t.copyState())
{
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

    const auto current = tree->copyState();
    std::vector<std::pair<juce::RangedAudioParameter*, float>> kept;
    for (const auto& parameterId : excludedIds)
        if (auto* parameter = tree->getParameter (parameterId))
            kept.emplace_back (parameter, parameter->getValue());

    (slotAIsActive ? slotA : slotB) = current;
    slotAIsActive = ! slotAIsActive;

    if (beforeSwitch)
        beforeSwitch();
    if (history != nullptr)
        history->setRestoring (true);
    tree->replaceState ((slotAIsActive ? slotA : slotB).createCopy());
    for (auto& [parameter, value] : kept)
        parameter->setValueNotifyingHost (value);
    if (history != nullptr)
        history->setRestoring (false);
    if (afterSwitch)
        afterSwitch();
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
