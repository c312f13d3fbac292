#pragma once

#include "Processor/StateApplications.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Thudlantern
{
// The release knob's two faces and the hand-over between them. With release sync on the knob shows
// a note division and the engine releases over the division's time at the host's tempo; off, it
// shows the release parameter's milliseconds. When the user switches sync off the knob takes over
// the last synced time, so the release the user hears does not jump.
//
// The audio thread decides that hand-over but may not write a parameter (the framework's listeners
// lock), so it offers the time; the message thread writes it, and until that write has landed the
// audio thread goes on with the offered time. A whole state applied meanwhile brings its own
// release and sync: an offer made before it is dropped, and the sync state the audio thread finds
// afterwards is taken as given, not as the user's switch.
class ReleaseSync
{
public:
    // `publishedTempo` is the tempo the audio thread last used, as it publishes it for the editor.
    ReleaseSync (juce::AudioProcessorValueTreeState& tree, const StateApplications& applications,
                 const std::atomic<double>& publishedTempo);

    // Audio thread. Lock-free, no allocation.
    void prepare() noexcept;
    // The release of this block in ms. The host's tempo when it gives one (see resolveTempo).
    float blockReleaseMs (bool hostGivesTempo, double hostBpm) noexcept;
    // The tempo the last block used.
    double blockTempo() const noexcept { return lastTempo; }

    // Message thread: writes an offered time to the knob. The write lands before the offer is
    // marked done, so the audio thread never sees neither; a newer offer made meanwhile stays for
    // the next call.
    void deliver();

    // What the knob shows (any thread; the editor asks on the message thread): a division while
    // sync is on, and then the current division's time at the tempo the audio thread last used.
    bool knobShowsDivision() const noexcept;
    float knobDivisionMs() const noexcept;
    float divisionMs (int index) const noexcept { return divisionMs (index, knobTempo()); }
    double knobTempo() const noexcept { return usableTempo (publishedTempo.load()); }

    // A division's time at a tempo, as the engine releases over it; the index is clamped to the
    // table, and a tempo that is missing or not positive counts as 120 BPM.
    static float divisionMs (int index, double bpm) noexcept;
    static double usableTempo (double bpm) noexcept;

private:
    // An offered time and the application count it was offered under, in one word so that the
    // message thread reads both at once.
    using Offer = juce::uint64;
    static constexpr Offer none = ~(Offer) 0; // its count is odd: no offer is ever made under it
    static Offer offerOf (float releaseMs, StateApplications::Count count) noexcept;
    static float timeOf (Offer offer) noexcept;
    static StateApplications::Count countOf (Offer offer) noexcept { return (StateApplications::Count) (offer >> 32); }

    juce::RangedAudioParameter& release;
    const std::atomic<float>& releaseValue;
    const std::atomic<float>& sync;
    const std::atomic<float>& division;
    const StateApplications& applications;
    const std::atomic<double>& publishedTempo;

    std::atomic<Offer> pending { none }; // set by the audio thread, cleared by the message thread

    // Audio thread only.
    float held = 0.0f;
    bool holding = false; // the offered time plays until the knob shows it
    bool lastSyncOn = false;
    StateApplications::Count lastApplications = 0;
    double lastTempo = 120.0;
};
} // namespace Thudlantern
