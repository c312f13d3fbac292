// What a loaded state (or slot) goes through before it reaches the parameter tree.
#include "Processor/LoadedState.h"

#include "Processor/ParameterIds.h"
#include "Processor/RootPosition.h"
#include "Processor/StateChunk.h"
#include "Quillforge/Runtime/Text/PlainNumber.h"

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

// A number in a saved state: typed, or as text.
std::optional<double> readNumber (const juce::var& stored)
{
    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
        return (double) stored;
    if (! stored.isString())
        return {};
    return Quillforge::readPlainDecimal (stored.toString());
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
            // The processor keeps these as floats: stored as the double of a float, a value saves
            // back as the text it was loaded from, whatever digits the text reader rounds.
            case Kind::real: state.setProperty (key, (double) (float) juce::jlimit (-1.0e30, 1.0e30, value), nullptr); break;
        }
    }
}

// Removes the chunk-only children and properties that must never reach the parameter tree.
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

// A chunk takes elements that open up to `kMaximumOpenElementDepth` deep and leaves one below; the
// state itself stands a level down, inside a slot, once it has been switched away from. So its
// elements at that depth (the root counted as one) keep no children.
void cutNestingASlotCannotCarry (juce::ValueTree node, int depth = 1)
{
    if (depth >= kMaximumOpenElementDepth)
    {
        node.removeAllChildren (nullptr);
        return;
    }
    for (auto child : node)
        cutNestingASlotCannotCarry (child, depth + 1);
}

// One entry per parameter, holding a value the parameter can take.
void giveEveryParameterALegalValue (juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree)
{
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

// A state saved before the detection results existed: the sub position at its own root and no
// punch, detection mode sub. A slot is such a state too; without the keys it would carry the
// omission into the live tree on a switch, and from there into every later save.
void givePositionsIfItPredatesThem (juce::ValueTree& state)
{
    if (state.hasProperty (juce::String (keys::subPrefix) + keys::hasPosition))
        return;
    auto valueOf = [&state] (const char* parameterId)
    { return (double) state.getChildWithProperty (keys::parameterIdProperty, parameterId).getProperty (keys::parameterValue, 0.0); };
    RootPosition sub;
    sub.hasPosition = true;
    sub.rootIndex = (int) valueOf (ParamIds::root);
    sub.octIndex = (int) valueOf (ParamIds::oct);
    sub.tuneSemitones = (float) valueOf (ParamIds::tune);
    storePosition (state, DetectionModes::sub, sub);
    storePosition (state, DetectionModes::punch, {});
    state.setProperty (keys::activeDetectionMode, DetectionModes::sub, nullptr);
}
} // namespace

void tidyLoadedState (juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree)
{
    // First, so that a name written twice cannot keep a second copy past the removals below.
    keepFirstOfRepeatedProperties (state);
    stripChunkOnlyParts (state);
    cutNestingASlotCannotCarry (state);
    typeKnownProperties (state);
    giveEveryParameterALegalValue (state, tree);
    givePositionsIfItPredatesThem (state);
}
} // namespace Thudlantern
