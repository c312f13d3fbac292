// The host's saved chunk: the live parameter tree with the A/B slots and the last kick spectrum.
#include "Analysis/Snapshot/KickSnapshotCodec.h"
#include "Processor/LoadedState.h"
#include "Processor/ParameterIds.h"
#include "Processor/StateChunk.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/HistoryManager.h"

namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

bool ThudlanternProcessor::isStateChunk (const void* data, int sizeInBytes)
{
    return Thudlantern::readStateChunk (data, sizeInBytes) != nullptr;
}

void ThudlanternProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A tune reset still queued after a root change belongs in the saved state.
    if (juce::MessageManager::existsAndIsCurrentThread())
        zoneFollowUp.handleUpdateNowIfNeeded();

    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;
    // Saved from another thread, the reset may still be queued; the state must hold what plays.
    if (tuneResetPending())
        if (auto* tune = xml->getChildByAttribute (keys::parameterIdProperty, id::tune))
            tune->setAttribute (keys::parameterValue, 0.0);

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
    auto xml = Thudlantern::readStateChunk (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    Thudlantern::tidyLoadedState (state, parameters);

    {
        const ScopedStateApplication applying (*this);
        parameters.replaceState (state);
    }
    history.resetActiveHistory();

    positions.syncFromTree (! state.hasProperty (juce::String (keys::subPrefix) + keys::hasPosition));
    maxMode.syncFromTree();

    slots.loadSlotsFrom (*xml, xml->getBoolAttribute (keys::presetSlotAIsActive, true));
    history.resetInactiveHistory (slots.getSlot (! slots.isSlotAActive()));

    if (xml->hasAttribute (keys::kickSpectrumSnapshot))
        if (auto snapshot = Thudlantern::decodeKickSnapshot (xml->getStringAttribute (keys::kickSpectrumSnapshot)))
            rootCalibrator.restoreSpectrum (*snapshot);
}

ThudlanternProcessor::ScopedStateApplication::ScopedStateApplication (ThudlanternProcessor& processor)
    : owner (processor), restoring (processor.restoringState), historyWasRestoring (processor.history.isRestoring())
{
    owner.stateGeneration.fetch_add (1);
    owner.history.setRestoring (true);
    owner.releaseHandOver.cancel(); // the state brings its own release
}

ThudlanternProcessor::ScopedStateApplication::~ScopedStateApplication()
{
    owner.history.setRestoring (historyWasRestoring);
    owner.releaseSyncFromState.store (true);
}

void ThudlanternProcessor::switchSlot()
{
    {
        const ScopedStateApplication applying (*this);
        slots.switchSlot();
    }
    positions.syncFromTree (false);
    maxMode.syncFromTree();
}

void ThudlanternProcessor::undo()
{
    {
        const ScopedStateApplication applying (*this);
        history.undo();
    }
    positions.syncFromTree (false);
    maxMode.syncFromTree();
}

void ThudlanternProcessor::redo()
{
    {
        const ScopedStateApplication applying (*this);
        history.redo();
    }
    positions.syncFromTree (false);
    maxMode.syncFromTree();
}
