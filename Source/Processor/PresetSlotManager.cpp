#include "Processor/PresetSlotManager.h"

#include "Processor/ParameterIds.h"
#include "Quillforge/HistoryManager.h"

#include <cmath>
#include <optional>
#include <vector>

namespace Thudlantern
{
namespace keys = StateKeys;

namespace
{
// The parameter tree binds each parameter to the first child carrying its id, whatever the child's
// type. So exactly one child may carry it: the first "PARAM" entry; any other is removed. Returns
// that entry, or an invalid tree when there is none.
juce::ValueTree soleParameterEntry (juce::ValueTree& state, const juce::String& parameterId)
{
    juce::ValueTree entry;
    for (int i = 0; i < state.getNumChildren();)
    {
        auto child = state.getChild (i);
        if (child.getProperty (keys::parameterIdProperty).toString() != parameterId)
            ++i;
        else if (! entry.isValid() && child.hasType (keys::parameterType))
        {
            entry = child;
            ++i;
        }
        else
            state.removeChild (i, nullptr);
    }
    return entry;
}

// The XML reader keeps an attribute written twice, and a tree made from it then holds the name
// twice: lookups see the first, a save writes the last. Only the first is kept, as a lookup sees it.
void keepFirstOfRepeatedProperties (juce::ValueTree node)
{
    juce::NamedValueSet kept;
    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto name = node.getPropertyName (i);
        if (! kept.contains (name))
            kept.set (name, node.getProperty (name));
    }
    if (kept.size() != node.getNumProperties())
    {
        node.removeAllProperties (nullptr);
        for (const auto& property : kept)
            node.setProperty (property.name, property.value, nullptr);
    }
    for (auto child : node)
        keepFirstOfRepeatedProperties (child);
}

// A number as text in a saved state. The framework's text-to-number readers overflow on long runs
// of digits, so only plain decimal numbers of a sane length are handed to them.
std::optional<double> readNumber (const juce::var& stored)
{
    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
        return (double) stored;
    if (! stored.isString())
        return {};
    const auto text = stored.toString().trim();
    const int length = text.length();
    if (length == 0 || length > 48)
        return {};
    int i = 0;
    auto digits = [&]
    {
        const int from = i;
        while (i < length && juce::CharacterFunctions::isDigit (text[i]))
            ++i;
        return i - from;
    };
    if (text[i] == '+' || text[i] == '-')
        ++i;
    int mantissaDigits = digits();
    if (i < length && text[i] == '.')
    {
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0)
        return {};
    if (i < length && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < length && (text[i] == '+' || text[i] == '-'))
            ++i;
        const int exponentDigits = digits();
        if (exponentDigits == 0 || exponentDigits > 3)
            return {};
    }
    if (i != length)
        return {};
    return text.getDoubleValue();
}

// The processor's own root properties, given their types now, so that no later read converts
// text. What cannot be read becomes the property's default; a property stays present or absent.
void typeKnownProperties (juce::ValueTree& state)
{
    enum class Kind
    {
        flag,
        whole,
        real
    };
    std::vector<std::pair<juce::String, Kind>> known {
        { keys::maxEnabled, Kind::flag },          { keys::activeDetectionMode, Kind::whole }, { keys::savedDepthBeforeMax, Kind::real },
        { keys::savedWidthBeforeMax, Kind::real }, { keys::savedSlopeBeforeMax, Kind::real },
    };
    for (const juce::String prefix : { keys::subPrefix, keys::punchPrefix })
    {
        known.emplace_back (prefix + keys::hasPosition, Kind::flag);
        known.emplace_back (prefix + keys::rootIndex, Kind::whole);
        known.emplace_back (prefix + keys::octIndex, Kind::whole);
        known.emplace_back (prefix + keys::tuneSemitones, Kind::real);
    }

    for (const auto& [name, kind] : known)
    {
        const juce::Identifier key (name);
        if (! state.hasProperty (key))
            continue;
        const auto& stored = state.getProperty (key);
        auto number = readNumber (stored);
        if (kind == Kind::flag && ! number.has_value())
        {
            const auto word = stored.toString().trim();
            number = word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes") ? 1.0 : 0.0;
        }
        const auto value = number.has_value() && std::isfinite (*number) ? *number : 0.0;
        switch (kind)
        {
            case Kind::flag: state.setProperty (key, value != 0.0, nullptr); break;
            case Kind::whole: state.setProperty (key, (int) juce::jlimit (-1.0e9, 1.0e9, value), nullptr); break;
            case Kind::real: state.setProperty (key, value, nullptr); break;
        }
    }
}
} // namespace

void stripChunkOnlyParts (juce::ValueTree& state)
{
    // First, so that a name written twice cannot keep a second copy past the removals below.
    keepFirstOfRepeatedProperties (state);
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
    typeKnownProperties (state);
    for (auto* each : tree.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        if (parameter == nullptr)
            continue;
        auto entry = soleParameterEntry (state, parameter->getParameterID());
        if (! entry.isValid())
        {
            entry = juce::ValueTree (keys::parameterType);
            entry.setProperty (keys::parameterIdProperty, parameter->getParameterID(), nullptr);
            state.appendChild (entry, nullptr);
        }

        const auto number = readNumber (entry.getProperty (keys::parameterValue));
        const bool readable = number.has_value();
        const auto value = readable ? *number : std::numeric_limits<double>::quiet_NaN();
        const auto wanted = std::isfinite (value) ? (float) juce::jlimit (-1.0e30, 1.0e30, value)
                                                  : parameter->convertFrom0to1 (parameter->getDefaultValue());
        // The same round trip the parameter makes when it is set, so the tree and the knob agree.
        const auto legal = (double) parameter->convertFrom0to1 (parameter->convertTo0to1 (wanted));
        if (! entry.hasProperty (keys::parameterValue) || ! readable || value != legal)
            entry.setProperty (keys::parameterValue, legal, nullptr);
    }
}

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
    stripChunkOnlyParts (slot);
    sanitiseParameterValues (slot, *tree);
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
