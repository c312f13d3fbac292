#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <limits>

namespace Thudlantern
{
// When release sync is switched off, the release knob takes over the last synced time. The audio
// thread decides that, but may not write a parameter (the framework's listeners lock), so it
// offers the time here; the message thread writes it, and until that write has landed the audio
// thread goes on with the offered time, so the release the user hears does not jump.
class ReleaseHandOver
{
public:
    explicit ReleaseHandOver (juce::RangedAudioParameter& releaseParameter) : release (releaseParameter) {}

    // Audio thread. Lock-free, no allocation.
    void offer (float releaseMs) noexcept
    {
        held = releaseMs;
        pending.store (releaseMs);
    }

    // Audio thread, while sync is off: the offered time until it is written, then the knob's.
    float releaseWhileSyncOff (float parameterMs) noexcept
    {
        if (! isNone (held) && isNone (pending.load()))
            held = none;
        return isNone (held) ? parameterMs : held;
    }

    // Audio thread: a whole state arrived and brings its own release.
    void forget() noexcept
    {
        held = none;
        pending.store (none);
    }

    // Message thread, or any thread applying a whole state: an offer not yet written is dropped.
    void cancel() noexcept { pending.store (none); }

    // Message thread. The write lands before the offer is marked done, so the audio thread never
    // sees neither; a newer offer made meanwhile stays pending for the next call.
    void deliver()
    {
        auto offered = pending.load();
        if (isNone (offered))
            return;
        release.setValueNotifyingHost (release.convertTo0to1 (offered));
        pending.compare_exchange_strong (offered, none);
    }

private:
    static constexpr float none = std::numeric_limits<float>::quiet_NaN();
    static bool isNone (float v) noexcept { return v != v; }

    juce::RangedAudioParameter& release;
    std::atomic<float> pending { none };
    float held = none; // audio thread only
};
} // namespace Thudlantern
