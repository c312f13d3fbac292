#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace Thudlantern
{
// Runs one function on the message thread after a trigger from any thread. Listeners that the
// host may call on the audio thread hand their work over with it.
class FollowUp : public juce::AsyncUpdater
{
public:
    std::function<void()> handler;

    ~FollowUp() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        if (handler)
            handler();
    }
};
} // namespace Thudlantern
