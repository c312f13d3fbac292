#pragma once

#include "Analysis/Root/RootCalibrator.h"
#include "Processor/MaxValues.h"
#include "Processor/PresetSlotManager.h"
#include "Processor/RootPosition.h"
#include "Processor/StateApplications.h"
#include "Quillforge/Runtime/History/HistoryManager.h"
#include "Quillforge/Runtime/Threads/MessageThreadCall.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

namespace Thudlantern
{
// Everything the host's chunk holds besides the parameter values: the two A/B slots, their two
// undo histories, the tree's own properties (the sub and punch positions, the detection mode and
// max mode's values) and the kick snapshot's place in the chunk. It is the only writer of the
// tree's own properties, and a load, a slot switch, undo and redo all reach the parameters through
// its one apply path, inside one guard (StateApplications::Guard).
//
// Threads. Hosts save and load from any thread; slot switches, copies, undo, redo and the property
// edits come from the message thread, except max mode's values, which whoever ends a gesture sets
// (the tree then follows on the message thread). Two locks, always taken in this order:
// - `application`: whole states are applied one at a time; held while the host hears of the new
//   values. Property edits hold it too, so the tree is never replaced under them.
// - `contents`: short, never held while the host is called: copies and changes of the slots, the
//   histories, the tree's own properties and `inFlight`. A save takes only this one, so it only
//   ever waits for a copy, never for a host's callbacks.
class SavedState
{
public:
    // Gives a new instance's tree its own properties (no positions found yet, sub mode) before the
    // slots and the histories take their first copies of it.
    SavedState (juce::AudioProcessorValueTreeState& tree, RootCalibrator& calibrator);

    // The host's chunk (any thread). `amendLive` may change the live tree's XML before it is
    // written: the state must hold what plays.
    void save (juce::MemoryBlock& destination, const std::function<void (juce::XmlElement& live)>& amendLive);
    // Anything that is not our own chunk leaves the current state as it is.
    void load (const void* data, int sizeInBytes);

    // The A/B slots and the active slot's history (message thread; the getters from any thread).
    void switchSlot();
    void copySlotToOther();
    void undo();
    void redo();
    bool isSlotAActive() const;
    juce::ValueTree getSlot (bool a) const;
    const Quillforge::HistoryManager& history() const noexcept { return historyLists; }

    const StateApplications& applications() const noexcept { return applied; }

    // The tree's own properties, read and written while both locks are held.
    class Properties
    {
    public:
        RootPosition position (int mode) const;
        void setPosition (int mode, const RootPosition& position);
        void setDetectionMode (int mode);

    private:
        friend class SavedState;
        explicit Properties (SavedState& s) : owner (s) {}
        SavedState& owner;
    };
    // Message thread: waits for the locks.
    void edit (const std::function<void (Properties&)>& change);
    // Message thread, from inside a parameter callback: the framework holds that parameter's lock,
    // which a host's load on another thread waits for while it holds ours. So this runs `change`
    // only when the locks are free at once, and says whether it did.
    bool tryEdit (const std::function<void (Properties&)>& change);

    RootPosition position (int mode) const; // message thread
    // Any thread: mirrors of the tree's properties, kept with them.
    int detectionMode() const noexcept { return mode.load(); }
    MaxValues maxValues() const noexcept;
    // Any thread: at once on the message thread when the locks are free, else on its next call of
    // runFollowUps (see tryEdit).
    void setMaxValues (const MaxValues& values);

    // Message thread: what the callbacks of other threads left to do. The owner's ticker calls it.
    void runFollowUps();

private:
    struct Target
    {
        juce::ValueTree state;     // invalid: nothing to apply
        bool keepsExcluded = true; // bypass and delta stay as they are (all but a load)
    };
    // The one way a whole state reaches the parameters. `take` runs under `contents` and moves the
    // stored states; `settle` runs under `contents` once the state is in place.
    void apply (const std::function<Target()>& take, const std::function<void()>& settle = {});
    void readMirrors();    // under both locks
    void writeMaxMirror(); // under both locks
    static juce::AudioProcessorValueTreeState& withNothingFoundYet (juce::AudioProcessorValueTreeState& tree);

    juce::AudioProcessorValueTreeState& tree;
    RootCalibrator& calibrator; // the kick snapshot saved with the state and restored from it

    mutable juce::CriticalSection application;
    mutable juce::CriticalSection contents;
    // While a whole state is being applied, the state it brings: what a save in the meantime
    // writes. Guarded by `contents`.
    juce::ValueTree inFlight;
    StateApplications applied; // raised by apply() alone

    Quillforge::HistoryManager historyLists; // its lists under `contents` (the history takes it)
    PresetSlotManager slots;                 // under `contents`; changed under `application` too

    // The tree's "activeDetectionMode" and max mode's properties, for readers on any thread. Written
    // with the tree (edits and applications, both locks held), and max mode's also by setMaxValues.
    std::atomic<int> mode { DetectionModes::sub };
    std::atomic<bool> maxEnabled { false };
    std::array<std::atomic<float>, 3> savedBeforeMax {};
    const MaxParameters maxParameterList;

    // Max mode's values that reached the mirror but not yet the tree.
    Quillforge::MessageThreadCall maxWrite { [this] { edit ([this] (Properties&) { writeMaxMirror(); }); } };

    JUCE_DECLARE_NON_COPYABLE (SavedState)
};
} // namespace Thudlantern
