// The release the engine uses with release sync on and off, and the time handed from the audio
// thread to the knob when sync is switched off.
#include "Processor/ParameterIds.h"
#include "Processor/Parameters.h"
#include "Processor/ReleaseSync.h"
#include "gallery/ParameterHost.h"

#include <gtest/gtest.h>

namespace
{
namespace id = Thudlantern::ParamIds;
using Thudlantern::ReleaseSync;
using Thudlantern::StateApplications;

constexpr int k1_8D = 5;

struct ReleaseSyncFixture : ::testing::Test
{
    Thudlantern::Tools::ParameterHost host { Thudlantern::createParameterLayout() };
    StateApplications applications;
    std::atomic<double> publishedTempo { 120.0 };
    ReleaseSync releaseSync { host.tree, applications, publishedTempo };

    void set (const char* parameterId, float plain)
    {
        auto* parameter = host.tree.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
    float plain (const char* parameterId) { return host.tree.getRawParameterValue (parameterId)->load(); }

    // The audio thread's block at a tempo the host gives.
    float block (double bpm = 60.0) { return releaseSync.blockReleaseMs (true, bpm); }

    // Sync on for one block at 60 BPM, then switched off by the user: the block that sees it offers
    // 1/8D at 60 BPM held to the knob's maximum.
    void switchSyncOff()
    {
        set (id::releaseSyncDivision, (float) k1_8D);
        set (id::releaseSync, 1.0f);
        block();
        set (id::releaseSync, 0.0f);
        ASSERT_NEAR (block(), 375.0f, 1.0e-3f);
    }
};
} // namespace

TEST_F (ReleaseSyncFixture, SyncStatesAndRanges)
{
    struct Case
    {
        const char* name;
        bool syncBefore, syncNow;
        double bpm;
        float expectedMs;
        bool knobTakesIt;
    };
    const Case cases[] = {
        { "sync on at 120", true, true, 120.0, 375.0f, false },
        { "sync on at 60, beyond the knob's range", true, true, 60.0, 750.0f, false },
        { "sync on very slow: at most 10 s", false, true, 1.0, 10000.0f, false },
        { "switched off at 60: the knob's maximum", true, false, 60.0, 375.0f, true },
        { "switched off at 240", true, false, 240.0, 187.5f, true },
        { "off: the knob's own time", false, false, 60.0, 50.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set (id::release, 50.0f);
        set (id::releaseSyncDivision, (float) k1_8D);
        set (id::releaseSync, c.syncBefore ? 1.0f : 0.0f);
        releaseSync.prepare();
        set (id::releaseSync, c.syncNow ? 1.0f : 0.0f);
        EXPECT_NEAR (block (c.bpm), c.expectedMs, 1.0e-3f);
        EXPECT_DOUBLE_EQ (releaseSync.blockTempo(), c.bpm);

        releaseSync.deliver();
        EXPECT_NEAR (plain (id::release), c.knobTakesIt ? c.expectedMs : 50.0f, 1.0e-3f);
    }
}

TEST_F (ReleaseSyncFixture, TheOfferedTimeHoldsUntilTheMessageThreadHasWrittenIt)
{
    set (id::release, 20.0f);
    switchSyncOff();
    EXPECT_NEAR (block(), 375.0f, 1.0e-3f) << "still held in the next block";
    EXPECT_FLOAT_EQ (plain (id::release), 20.0f);

    releaseSync.deliver();
    EXPECT_NEAR (plain (id::release), 375.0f, 1.0e-3f);
    set (id::release, 90.0f);
    EXPECT_FLOAT_EQ (block(), 90.0f) << "written: the knob leads again";

    releaseSync.deliver();
    EXPECT_FLOAT_EQ (plain (id::release), 90.0f) << "a second write without a new offer";
}

// A whole state applied after the offer brings its own release, whether the message thread's
// delivery or the audio thread's next block comes first, and whether the application has ended.
TEST_F (ReleaseSyncFixture, AWholeStateDropsAnOfferNotYetWritten)
{
    struct Case
    {
        const char* name;
        bool stillApplying;
        bool blockFirst;
    };
    for (const auto& c :
         { Case { "delivered after the application", false, false }, Case { "a block after the application", false, true },
           Case { "delivered during the application", true, false }, Case { "a block during the application", true, true } })
    {
        SCOPED_TRACE (c.name);
        set (id::release, 20.0f);
        switchSyncOff();

        auto guard = std::make_unique<StateApplications::Guard> (applications);
        set (id::release, 40.0f); // the state's own release
        if (! c.stillApplying)
            guard.reset();

        if (c.blockFirst)
        {
            EXPECT_FLOAT_EQ (block(), 40.0f);
        }
        releaseSync.deliver();
        EXPECT_FLOAT_EQ (plain (id::release), 40.0f);
        EXPECT_FLOAT_EQ (block(), 40.0f);
        guard.reset();
        EXPECT_FLOAT_EQ (block(), 40.0f);
    }
}

// Sync arriving off with a state is the state's, not the user's switch: the knob keeps the
// state's release, and the user's next switch hands over again.
TEST_F (ReleaseSyncFixture, SyncOffThatAStateBringsIsNotASwitch)
{
    set (id::release, 20.0f);
    set (id::releaseSync, 1.0f);
    block();
    {
        const StateApplications::Guard guard (applications);
        set (id::releaseSync, 0.0f);
        set (id::release, 50.0f);
    }
    EXPECT_FLOAT_EQ (block(), 50.0f);
    releaseSync.deliver();
    EXPECT_FLOAT_EQ (plain (id::release), 50.0f);

    switchSyncOff();
    releaseSync.deliver();
    EXPECT_NEAR (plain (id::release), 375.0f, 1.0e-3f);
}

// What the knob shows: a division only while sync is on, at the tempo the audio thread last used,
// and the same time the engine releases over.
TEST_F (ReleaseSyncFixture, TheKnobShowsTheDivisionTheEngineReleasesOver)
{
    set (id::releaseSync, 0.0f);
    EXPECT_FALSE (releaseSync.knobShowsDivision());
    set (id::releaseSync, 1.0f);
    EXPECT_TRUE (releaseSync.knobShowsDivision());

    for (const double bpm : { 90.0, 133.0, 174.0 })
        for (int division = 0; division < 6; ++division)
        {
            set (id::releaseSyncDivision, (float) division);
            publishedTempo.store (bpm);
            EXPECT_EQ (releaseSync.knobDivisionMs(), block (bpm)) << bpm << " BPM, division " << division;
        }

    publishedTempo.store (0.0); // nothing usable published: 120 BPM
    set (id::releaseSyncDivision, 3.0f);
    EXPECT_FLOAT_EQ (releaseSync.knobDivisionMs(), 250.0f);
}
