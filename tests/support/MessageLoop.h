#pragma once

// Runs the test's message thread for a while, as the framework's own run loop would. The framework
// offers that call only to code compiled with modal loops, which the plug-in and the code it
// shares with the tests are not (a plug-in must never block its host's message thread), so the
// tests step the run loop through the one call the framework's plug-in wrappers use themselves.
#include <juce_events/juce_events.h>

namespace juce
{
// Defined by juce_events for every platform; dispatches one message, or returns false at once when
// none is waiting and returnIfNoPendingMessages is set.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Thudlantern::Testing
{
// Dispatches messages for about this many milliseconds (0: only those already waiting); returns
// false once the application has been asked to quit.
inline bool dispatchMessagesFor (int milliseconds)
{
    auto* messageManager = juce::MessageManager::getInstance();
    jassert (messageManager->isThisTheMessageThread());
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    while (! messageManager->hasStopMessageBeenSent())
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
        if (juce::Time::currentTimeMillis() >= end)
            break;
    }
    return ! messageManager->hasStopMessageBeenSent();
}
} // namespace Thudlantern::Testing
