// The host's saved chunk: the live parameter tree with the A/B slots and the last kick spectrum.
#include "Analysis/KickSnapshotCodec.h"
#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/HistoryManager.h"

namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

namespace
{
// The framework's UTF-8 reading trusts the bytes: a damaged lead byte makes it step over the end of
// the text. Our chunks are written as UTF-8 without a zero byte, so only such text is read.
bool isCleanUtf8 (const juce::uint8* text, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = text[i];
        const size_t extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : (lead & 0xf8) == 0xf0 ? 3 : 4;
        if (lead == 0 || extra > 3 || i + extra >= size)
            return false;
        if (extra > 0 && (lead < 0xc2 || lead > 0xf4))
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += 1 + extra;
    }
    return true;
}

// The framework's XML reader never returns from a document in which a processing instruction is
// followed by text inside an element, so a damaged project would hang the host. Our chunks hold
// no instruction past the leading declaration; data that does is not ours and is never parsed.
bool hasInstructionPastDeclaration (const juce::String& text)
{
    auto from = 0;
    const auto declaration = text.indexOf ("<?xml");
    if (declaration >= 0 && text.substring (0, declaration).trim().isEmpty())
    {
        const auto end = text.indexOf (declaration, "?>");
        if (end < 0)
            return true;
        from = end + 2;
    }
    return text.indexOf (from, "<?") >= 0;
}

// The framework's reader takes whatever part of a cut chunk parses, and its parser forgives a
// missing closing tag; a host that lost the end of our chunk would then load a half state.
// Only a chunk that is complete and parses without error is taken.
std::unique_ptr<juce::XmlElement> readCompleteChunk (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};
    const auto textLength = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0 || textLength + 8 > (juce::int64) sizeInBytes)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data) + 8;
    if (! isCleanUtf8 (bytes, (size_t) textLength))
        return {};
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) textLength);
    if (hasInstructionPastDeclaration (text))
        return {};
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();
    if (! document.getLastParseError().isEmpty())
        return {};
    return xml;
}

// Our chunk as a full state: a slot stored alone loads as one; any other root is not ours.
std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes)
{
    auto xml = readCompleteChunk (data, sizeInBytes);
    if (xml == nullptr)
        return {};
    if (xml->hasTagName (keys::presetSlotA) || xml->hasTagName (keys::presetSlotB))
        xml->setTagName (keys::parameterTreeType);
    if (! xml->hasTagName (keys::parameterTreeType))
        return {};
    return xml;
}
} // namespace

bool ThudlanternProcessor::isStateChunk (const void* data, int sizeInBytes) { return readStateChunk (data, sizeInBytes) != nullptr; }

void ThudlanternProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A tune reset still queued after a root change belongs in the saved state.
    if (juce::MessageManager::existsAndIsCurrentThread())
        zoneFollowUp.handleUpdateNowIfNeeded();

    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->hasTagName (keys::presetSlotA) || child->hasTagName (keys::presetSlotB))
            xml->removeChildElement (child, true);
        child = next;
    }
    xml->setAttribute (keys::presetSlotAIsActive, slots.isSlotAActive() ? "1" : "0");
    slots.appendSlotsTo (*xml);

    const auto& snapshot = rootCalibrator.acquireStateSnapshot();
    if (snapshot.valid)
        xml->setAttribute (keys::kickSpectrumSnapshot, Thudlantern::encodeKickSnapshot (snapshot));

    copyXmlToBinary (*xml, destData);
}

void ThudlanternProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not our own chunk leaves the current state as it is.
    auto xml = readStateChunk (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    Thudlantern::stripChunkOnlyParts (state);
    Thudlantern::sanitiseParameterValues (state, parameters);

    restoringState.store (true);
    history.setRestoring (true);
    parameters.replaceState (state);
    history.setRestoring (false);
    restoringState.store (false);
    history.resetActiveHistory();

    const bool predatesPositions = ! state.hasProperty (juce::String (keys::subPrefix) + keys::hasPosition);
    if (predatesPositions)
    {
        Thudlantern::RootPosition sub;
        sub.hasPosition = true;
        sub.rootIndex = (int) raw.root->load();
        sub.octIndex = (int) raw.oct->load();
        sub.tuneSemitones = raw.tune->load();
        storePosition (Thudlantern::DetectionModes::sub, sub);
        storePosition (Thudlantern::DetectionModes::punch, {});
        parameters.state.setProperty (keys::activeDetectionMode, Thudlantern::DetectionModes::sub, nullptr);
    }
    syncDetectionModeFromTree();
    syncMaxStateFromTree();

    slots.loadSlotsFrom (*xml, xml->getBoolAttribute (keys::presetSlotAIsActive, true));
    history.resetInactiveHistory (slots.getSlot (! slots.isSlotAActive()));

    if (xml->hasAttribute (keys::kickSpectrumSnapshot))
        if (auto snapshot = Thudlantern::decodeKickSnapshot (xml->getStringAttribute (keys::kickSpectrumSnapshot)))
            rootCalibrator.restoreSpectrum (*snapshot);
}

void ThudlanternProcessor::undo()
{
    restoringState.store (true);
    history.undo();
    restoringState.store (false);
    syncDetectionModeFromTree();
    syncMaxStateFromTree();
}

void ThudlanternProcessor::redo()
{
    restoringState.store (true);
    history.redo();
    restoringState.store (false);
    syncDetectionModeFromTree();
    syncMaxStateFromTree();
}

void ThudlanternProcessor::syncDetectionModeFromTree()
{
    const int mode = (int) parameters.state.getProperty (keys::activeDetectionMode, 0);
    detectionMode.store (mode == Thudlantern::DetectionModes::punch ? Thudlantern::DetectionModes::punch
                                                                    : Thudlantern::DetectionModes::sub);
}
