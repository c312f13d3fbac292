#include "Processor/PresetSlotManager.h"

#include "Processor/ParameterIds.h"
#include "Quillforge/HistoryManager.h"

#include <cmath>

namespace Thudlantern
{
namespace keys = StateKeys;

void stripChunkOnlyParts (juce::ValueTree& state)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto type = state.getChild (i).getType().toString();
        if (type == keys::presetSlotA || type == keys::presetSlotB)
            state.removeChild (i, nullptr);
    }
    state.removeProperty (keys::presetSlotAIsActive, nullptr);
    state.removeProperty (keys::kickSpectrumSnapshot, nullptr);
}

void sanitiseParameterValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree)
{
    for (auto child : state)
    {
        if (! child.hasType (keys::parameterType))
            continue;
        auto* parameter = tree.getParameter (child.getProperty (keys::parameterIdProperty).toString());
        if (parameter == nullptr || ! child.hasProperty (keys::parameterValue))
            continue;
        const auto& stored = child.getProperty (keys::parameterValue);
        const auto value = (double) stored;
        if (! (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isString()) || ! std::isfinite (value))
        {
            child.removeProperty (keys::parameterValue, nullptr);
            continue;
        }
        const auto& range = parameter->getNormalisableRange();
        const auto clamped = juce::jlimit ((double) range.start, (double) range.end, value);
        if (clamped != value)
            child.setProperty (keys::parameterValue, clamped, nullptr);
    }
}

PresetSlotManager::PresetSlotManager (juce::AudioProcessorValueTreeState& t, Quillforge::HistoryManager* h,
                                      juce::StringArray excluded)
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
    for (int i = slot.getNumChildren(); --i >= 0;)
    {
        const auto type = slot.getChild (i).getType().toString();
        if (type == keys::presetSlotA || type == keys::presetSlotB)
            slot.removeChild (i, nullptr);
    }
    slot.removeProperty (keys::presetSlotAIsActive, nullptr);
    sanitiseParameterValues (slot, *tree);
    return slot;
}

void PresetSlotManager::loadSlotsFrom (const juce::XmlElement& chunk, bool aIsActive)
{
    slotAIsActive = aIsActive;
    auto lastSlot = [&chunk] (const char* tag) {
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
