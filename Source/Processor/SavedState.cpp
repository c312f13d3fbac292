// The host's saved chunk, the A/B slots, the undo histories and the tree's own properties.
#include "Processor/SavedState.h"

#include "Analysis/Snapshot/KickSnapshotCodec.h"
#include "Processor/LoadedState.h"
#include "Processor/ParameterIds.h"
#include "Processor/StateChunk.h"

namespace Thudlantern
{
namespace keys = StateKeys;

juce::AudioProcessorValueTreeState& SavedState::withNothingFoundYet (juce::AudioProcessorValueTreeState& t)
{
    // Without the keys a new instance's chunk would load as one saved before the results existed,
    // which takes the root as its sub position. No other thread knows the tree yet.
    storePosition (t.state, DetectionModes::sub, {});
    storePosition (t.state, DetectionModes::punch, {});
    t.state.setProperty (keys::activeDetectionMode, DetectionModes::sub, nullptr);
    return t;
}

SavedState::SavedState (juce::AudioProcessorValueTreeState& t, RootCalibrator& c)
    : tree (withNothingFoundYet (t)), calibrator (c),
      historyLists (t, { ParamIds::bypass, ParamIds::delta }, contents, [this] { return applied.running(); }), slots (t),
      maxParameterList (maxParameters (t))
{
}

//==============================================================================
void SavedState::save (juce::MemoryBlock& destination, const std::function<void (juce::XmlElement&)>& amendLive)
{
    // Copied under the lock, formatted outside it.
    juce::ValueTree live, slotA, slotB;
    bool slotAIsActive = true;
    KickSpectrumFrame snapshot;
    {
        const juce::ScopedLock copying (contents);
        live = inFlight.isValid() ? inFlight.createCopy() : tree.copyState();
        slotAIsActive = slots.isSlotAActive();
        slotA = slots.getSlot (true);
        slotB = slots.getSlot (false);
        snapshot = calibrator.snapshotToSave();
    }

    auto xml = live.createXml();
    if (xml == nullptr)
        return;
    if (amendLive)
        amendLive (*xml);

    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->hasTagName (keys::presetSlotA) || child->hasTagName (keys::presetSlotB))
            xml->removeChildElement (child, true);
        child = next;
    }
    xml->setAttribute (keys::presetSlotAIsActive, slotAIsActive ? "1" : "0");
    PresetSlotManager::appendSlotsTo (*xml, slotA, slotB);

    if (snapshot.valid)
        xml->setAttribute (keys::kickSpectrumSnapshot, encodeKickSnapshot (snapshot));

    juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void SavedState::load (const void* data, int sizeInBytes)
{
    auto xml = readStateChunk (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    tidyLoadedState (state, tree);
    const bool slotAIsActive = xml->getBoolAttribute (keys::presetSlotAIsActive, true);

    const auto snapshot = xml->hasAttribute (keys::kickSpectrumSnapshot)
                              ? decodeKickSnapshot (xml->getStringAttribute (keys::kickSpectrumSnapshot))
                              : std::nullopt;
    apply (
        [&]
        {
            slots.loadSlotsFrom (*xml, slotAIsActive, state);
            // With the state it was saved with, under the lock a save copies both under: of two
            // loads at once, the one whose state stays keeps its snapshot too, and a save in the
            // meantime writes the state in flight with its own snapshot.
            if (snapshot)
                calibrator.restoreSpectrum (*snapshot);
            return Target { state, false };
        },
        [&]
        {
            historyLists.resetActiveHistory (tree.copyState());
            historyLists.resetInactiveHistory (slots.getSlot (! slotAIsActive));
        });
}

//==============================================================================
void SavedState::apply (const std::function<Target()>& take, const std::function<void()>& settle)
{
    // A finished gesture is recorded before the locks: the recording runs under the history's own
    // call lock and then takes `contents`, so it must not start with `contents` held.
    if (Quillforge::isMessageThread())
        historyLists.recordIfDue();

    const juce::ScopedLock oneAtATime (application);
    Target target;
    {
        const juce::ScopedLock changing (contents);
        target = take();
        if (! target.state.isValid())
            return;
        inFlight =
            target.keepsExcluded ? Quillforge::keepingLiveValues (target.state, historyLists.getExcluded()) : target.state.createCopy();
    }
    {
        const StateApplications::Guard guard (applied);
        if (target.keepsExcluded)
            Quillforge::replaceStateKeeping (tree, target.state, historyLists.getExcluded());
        else
            tree.replaceState (target.state);
    }

    const juce::ScopedLock changing (contents);
    readMirrors();
    if (settle)
        settle();
    inFlight = {};
}

void SavedState::switchSlot()
{
    apply (
        [this]
        {
            // Gestures a host's thread ended a moment ago are recorded here, under the lists' lock
            // and not through the recorder's, whose lock is everywhere else taken outside `contents`.
            historyLists.recordIfDueUnderListsLock();
            historyLists.swapWithOther();
            return Target { slots.switchSlot() };
        });
}

void SavedState::undo()
{
    apply ([this] { return Target { historyLists.stepBack() }; });
}

void SavedState::redo()
{
    apply ([this] { return Target { historyLists.stepForward() }; });
}

void SavedState::copySlotToOther()
{
    historyLists.recordIfDue(); // before the locks, as in apply()
    const juce::ScopedLock oneAtATime (application);
    const juce::ScopedLock changing (contents);
    historyLists.recordIfDueUnderListsLock();
    historyLists.resetInactiveHistory (slots.copySlotToOther());
}

bool SavedState::isSlotAActive() const
{
    const juce::ScopedLock reading (contents);
    return slots.isSlotAActive();
}

juce::ValueTree SavedState::getSlot (bool a) const
{
    const juce::ScopedLock reading (contents);
    return slots.getSlot (a);
}

//==============================================================================
RootPosition SavedState::Properties::position (int m) const { return loadPosition (owner.tree.state, m); }

void SavedState::Properties::setPosition (int m, const RootPosition& position) { storePosition (owner.tree.state, m, position); }

void SavedState::Properties::setDetectionMode (int m)
{
    owner.mode.store (m);
    owner.tree.state.setProperty (keys::activeDetectionMode, m, nullptr);
}

void SavedState::edit (const std::function<void (Properties&)>& change)
{
    const juce::ScopedLock oneAtATime (application);
    const juce::ScopedLock changing (contents);
    Properties properties (*this);
    change (properties);
}

bool SavedState::tryEdit (const std::function<void (Properties&)>& change)
{
    const juce::ScopedTryLock oneAtATime (application);
    const juce::ScopedTryLock changing (contents);
    if (! oneAtATime.isLocked() || ! changing.isLocked())
        return false;
    Properties properties (*this);
    change (properties);
    return true;
}

RootPosition SavedState::position (int m) const
{
    const juce::ScopedLock oneAtATime (application);
    const juce::ScopedLock reading (contents);
    return loadPosition (tree.state, m);
}

MaxValues SavedState::maxValues() const noexcept
{
    MaxValues values;
    values.enabled = maxEnabled.load();
    for (size_t i = 0; i < savedBeforeMax.size(); ++i)
        values.savedBeforeMax[i] = savedBeforeMax[i].load();
    return values;
}

void SavedState::setMaxValues (const MaxValues& values)
{
    for (size_t i = 0; i < savedBeforeMax.size(); ++i)
        savedBeforeMax[i].store (values.savedBeforeMax[i]);
    maxEnabled.store (values.enabled);

    // Max mode turns on or off at the end of a knob gesture, inside the framework's lock of that
    // parameter: the tree follows at once only when that cannot wait for a host's load.
    if (Quillforge::isMessageThread() && tryEdit ([this] (Properties&) { writeMaxMirror(); }))
        return;
    maxWrite.trigger();
}

void SavedState::writeMaxMirror() { writeMaxValues (tree.state, maxValues()); }

void SavedState::readMirrors()
{
    const int stored = (int) tree.state.getProperty (keys::activeDetectionMode, DetectionModes::sub);
    mode.store (stored == DetectionModes::punch ? DetectionModes::punch : DetectionModes::sub);

    const auto values = readMaxValues (tree.state, maxParameterList);
    for (size_t i = 0; i < savedBeforeMax.size(); ++i)
        savedBeforeMax[i].store (values.savedBeforeMax[i]);
    maxEnabled.store (values.enabled);
}

void SavedState::runFollowUps()
{
    maxWrite.runIfDue();
    historyLists.recordIfDue();
}
} // namespace Thudlantern
