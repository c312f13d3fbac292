#pragma once

#include "Processor/StateApplications.h"
#include "Quillforge/Runtime/Threads/MessageThreadCall.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Thudlantern
{
class DetectionPositions;

// What follows a change of root, octave or tune, whoever made it: a new root note starts from 0 st
// of tune, unless code sets all three together or a whole state is being applied (it brings its
// own tune), and the active detection mode's position follows the parameters.
//
// A change may arrive on any thread. On the message thread it is followed at once; elsewhere (host
// automation, on the audio thread too) it only sets atomics, and the message thread follows from
// its ticker. Until a queued tune reset has reached the parameter, the engine carves with tune 0
// and a save writes tune 0, so what plays and what is saved agree.
class RootEdits
{
public:
    RootEdits (juce::AudioProcessorValueTreeState& tree, DetectionPositions& positions, const StateApplications& applications);
    ~RootEdits();

    // Any thread: "root", "oct" or "tune" changed.
    void changed (const juce::String& parameterId);

    // Any thread: a root change queued a tune reset that has not reached the tune parameter yet.
    bool tuneResetPending() const noexcept;

    // Message thread: follows what changes on other threads, or while the saved state was busy,
    // left to do.
    void runIfDue() { followUp.runIfDue(); }

    // A save (any thread): the saved live tree holds the tune that plays.
    void amendSaved (juce::XmlElement& live) const;

    // Stops the follow-ups for good; any thread (a host may destroy the plug-in anywhere).
    void detach() { followUp.detach(); }

private:
    void follow();
    void resetTuneToZero();

    juce::RangedAudioParameter& tune;
    DetectionPositions& positions;
    const StateApplications& applications;

    // A tune reset queued by a root change off the message thread: the application count the change
    // saw, plus one (0: none queued). Once another state has been applied the count has moved on
    // and the reset is void, so it can never land on the wrong side of a load. Written by the
    // changing thread and by the follow-up, read anywhere.
    std::atomic<StateApplications::Count> tuneResetFor { 0 };
    Quillforge::MessageThreadCall followUp { [this] { follow(); } };

    JUCE_DECLARE_NON_COPYABLE (RootEdits)
};
} // namespace Thudlantern
