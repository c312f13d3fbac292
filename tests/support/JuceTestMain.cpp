#include "support/WineProcessId.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's async follow-ups and JUCE's plug-in hosting need a message manager on the
// test's main thread.
int main (int argc, char** argv)
{
#if JUCE_WINDOWS
    Thudlantern::Testing::tellWineWatchdogTheProcessId();
#endif
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
