// The release time handed from the audio thread to the message thread when sync is switched off.
#include "Processor/ReleaseHandOver.h"

#include <gtest/gtest.h>

namespace
{
struct HandOverFixture : ::testing::Test
{
    // Declared before handOver, which is constructed from it. The range ends at 375 and the knob
    // starts at 20.
    juce::AudioParameterFloat release { juce::ParameterID { "release", 1 }, "Release", 1.0f, 375.0f, 20.0f };
    Thudlantern::ReleaseHandOver handOver { release };
};
} // namespace

TEST_F (HandOverFixture, TheOfferedTimeHoldsUntilTheMessageThreadHasWrittenIt)
{
    // The argument is the knob's time and comes back unchanged unless an offer is held. One thread
    // plays both sides here, so the order of steps is fixed.
    EXPECT_EQ (handOver.releaseWhileSyncOff (20.0f), 20.0f) << "nothing offered: the knob's time";

    handOver.offer (125.0f);
    EXPECT_EQ (handOver.releaseWhileSyncOff (20.0f), 125.0f);
    EXPECT_EQ (handOver.releaseWhileSyncOff (20.0f), 125.0f) << "still held in the next block";
    EXPECT_EQ (release.get(), 20.0f);

    handOver.deliver();
    EXPECT_NEAR (release.get(), 125.0f, 1.0e-3f);
    // 90 is neither the offered time nor the parameter's value, so it can only come from the
    // argument.
    EXPECT_EQ (handOver.releaseWhileSyncOff (90.0f), 90.0f) << "written: the knob leads again";

    release.setValueNotifyingHost (release.convertTo0to1 (30.0f));
    // If the delivered 125 were still pending, this would overwrite the 30.
    handOver.deliver();
    EXPECT_EQ (release.get(), 30.0f) << "a second write without a new offer";
}

TEST_F (HandOverFixture, AWholeStateDropsAnOfferNotYetWritten)
{
    struct Case
    {
        const char* name;
        // A member pointer runs both ways of dropping an offer through the same steps.
        void (Thudlantern::ReleaseHandOver::*drop)();
    };
    for (const auto& c : { Case { "cancel (message thread)", &Thudlantern::ReleaseHandOver::cancel },
                           Case { "forget (audio thread)", &Thudlantern::ReleaseHandOver::forget } })
    {
        SCOPED_TRACE (c.name);
        release.setValueNotifyingHost (release.convertTo0to1 (40.0f)); // the state's own release
        handOver.offer (125.0f);
        (handOver.*c.drop)();
        handOver.deliver();
        EXPECT_EQ (release.get(), 40.0f);
        // An offer still held would return 125 here.
        EXPECT_EQ (handOver.releaseWhileSyncOff (40.0f), 40.0f);
    }
}
