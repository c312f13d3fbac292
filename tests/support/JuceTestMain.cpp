#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#ifdef THUDLANTERN_TEST_OPENS_WINDOWS
#include "support/WindowManagerAtoms.h"
#endif

// The processor's async follow-ups and JUCE's plug-in hosting need a message manager on the
// test's main thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
#ifdef THUDLANTERN_TEST_OPENS_WINDOWS
    // Before JUCE looks the atoms up: it keeps what it found for the life of the process.
    Thudlantern::Testing::internWindowManagerAtoms();
#endif
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
