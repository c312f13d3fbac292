// What applying a whole state (a load, a slot switch, undo and redo) may and may not touch.
#include "Processor/ParameterIds.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

namespace
{
// A knob turn as the editor makes it: one gesture, then the history's async snapshot.
void turn (ThudlanternProcessor& processor, const char* parameterId, float plain)
{
    auto* parameter = processor.getParameterTree().getParameter (parameterId);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    parameter->endChangeGesture();
    pumpMessages();
}

void processOneBlock (ThudlanternProcessor& processor)
{
    juce::AudioBuffer<float> block (4, 256);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
}

// Sync on in the running instance, then a state with sync off and release 50 ms is applied the way
// the case says; the audio thread must not take that for the user switching sync off.
struct SyncCase
{
    const char* name;
    std::function<void (ThudlanternProcessor&)> prepareSyncedOffState; // leaves sync on, live
    std::function<void (ThudlanternProcessor&)> applyIt;               // brings sync off at 50 ms back
};

TEST (StateApplication, RestoredSyncOffKeepsTheRestoredRelease)
{
    juce::MemoryBlock syncOffChunk;
    {
        ThudlanternProcessor source;
        setPlain (source, id::release, 50.0f);
        syncOffChunk = chunkOf (source);
    }

    const SyncCase cases[] = {
        { "slot switch",
          [] (ThudlanternProcessor& p)
          {
              setPlain (p, id::release, 50.0f); // slot A: sync off at 50 ms
              p.switchSlot();
              setPlain (p, id::releaseSync, 1.0f); // slot B: sync on
          },
          [] (ThudlanternProcessor& p) { p.switchSlot(); } },
        { "undo",
          [] (ThudlanternProcessor& p)
          {
              turn (p, id::release, 50.0f);
              turn (p, id::releaseSync, 1.0f);
          },
          [] (ThudlanternProcessor& p) { p.undo(); } },
        { "redo",
          [] (ThudlanternProcessor& p)
          {
              turn (p, id::releaseSync, 1.0f);
              turn (p, id::releaseSync, 0.0f);
              turn (p, id::release, 50.0f);
              p.undo();
              p.undo(); // back to sync on
          },
          [] (ThudlanternProcessor& p)
          {
              p.redo();
              p.redo();
          } },
        { "state load", [] (ThudlanternProcessor& p) { setPlain (p, id::releaseSync, 1.0f); },
          [&syncOffChunk] (ThudlanternProcessor& p) { load (p, syncOffChunk); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThudlanternProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        c.prepareSyncedOffState (processor);
        processOneBlock (processor);
        ASSERT_GT (plainValue (processor, id::releaseSync), 0.5f);

        c.applyIt (processor);
        ASSERT_LT (plainValue (processor, id::releaseSync), 0.5f);
        EXPECT_FLOAT_EQ (plainValue (processor, id::release), 50.0f);
        processOneBlock (processor);
        processOneBlock (processor);
        pumpMessages (100);
        EXPECT_FLOAT_EQ (plainValue (processor, id::release), 50.0f);
    }
}

// Sync switched off moments before a load: the synced time is still on its way to the knob, and
// must not land on the release the state brought.
TEST (StateApplication, ASyncSwitchNotYetOnTheKnobIsDroppedByALoad)
{
    juce::MemoryBlock syncOffChunk;
    {
        ThudlanternProcessor source;
        setPlain (source, id::release, 50.0f);
        syncOffChunk = chunkOf (source);
    }
    ThudlanternProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setPlain (processor, id::releaseSync, 1.0f);
    processOneBlock (processor);
    setPlain (processor, id::releaseSync, 0.0f);
    processOneBlock (processor); // the synced time is handed over, not yet written

    processor.setStateInformation (syncOffChunk.getData(), (int) syncOffChunk.getSize());
    pumpMessages (100); // the message thread runs before the next block
    processOneBlock (processor);
    pumpMessages (100);
    EXPECT_FLOAT_EQ (plainValue (processor, id::release), 50.0f);
}

// The user's own switch still hands the synced time to the knob after a state was applied.
TEST (StateApplication, TheUsersSyncSwitchAfterAnApplicationStillKeepsTheSyncedTime)
{
    ThudlanternProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setPlain (processor, id::release, 50.0f);
    processor.switchSlot();
    processOneBlock (processor);
    setPlain (processor, id::releaseSync, 1.0f);
    processOneBlock (processor);
    setPlain (processor, id::releaseSync, 0.0f);
    processOneBlock (processor);
    // 1/8D at 120 BPM, written by the message thread.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (plainValue (processor, id::release) - 375.0f) < 0.05f; }))
        << plainValue (processor, id::release);
}

// Counts what the host is told about bypass and delta.
struct HostNotifications : juce::AudioProcessorListener
{
    int bypassIndex = -1, deltaIndex = -1;
    int bypassOrDelta = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index == bypassIndex || index == deltaIndex)
            ++bypassOrDelta;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Slots, undo and redo never touch bypass or delta, not even for a moment: the host would be told,
// automation in write mode would record it and a block in between would start the crossfade.
TEST (StateApplication, NeitherSwitchNorUndoEverMovesBypassOrDelta)
{
    ThudlanternProcessor processor;
    HostNotifications host;
    host.bypassIndex = processor.getParameterTree().getParameter (id::bypass)->getParameterIndex();
    host.deltaIndex = processor.getParameterTree().getParameter (id::delta)->getParameterIndex();
    processor.addListener (&host);

    turn (processor, id::depth, 10.0f);
    setPlain (processor, id::bypass, 1.0f); // slot B keeps bypass and delta off
    setPlain (processor, id::delta, 1.0f);
    host.bypassOrDelta = 0;

    const std::pair<const char*, std::function<void()>> operations[] = {
        { "switch to B", [&] { processor.switchSlot(); } },
        { "switch back to A", [&] { processor.switchSlot(); } },
        { "undo", [&] { processor.undo(); } },
        { "redo", [&] { processor.redo(); } },
        { "copy to the other slot, switch",
          [&]
          {
              processor.copySlotToOther();
              processor.switchSlot();
          } },
    };
    for (const auto& [name, operation] : operations)
    {
        SCOPED_TRACE (name);
        operation();
        EXPECT_EQ (host.bypassOrDelta, 0);
        EXPECT_FLOAT_EQ (plainValue (processor, id::bypass), 1.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, id::delta), 1.0f);
    }
    processor.removeListener (&host);
}

// A host-style validator moves parameters from its own thread in random order around saves and
// loads. Whatever thread moved the root and when, a restored state has the tune that was saved.
TEST (StateApplication, SavedAndRestoredTuneAgreeWhicheverThreadMovedTheRoot)
{
    ThudlanternProcessor processor;
    std::mt19937 random (1234);
    auto moveFromAnotherThread = [&]
    {
        std::thread host (
            [&]
            {
                const char* ids[] = { id::root, id::oct, id::tune };
                std::shuffle (std::begin (ids), std::end (ids), random);
                for (auto* parameterId : ids)
                {
                    auto* parameter = processor.getParameterTree().getParameter (parameterId);
                    parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
                }
            });
        host.join();
    };
    auto savedTune = [] (const juce::MemoryBlock& chunk)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        return (float) xml->getChildByAttribute (keys::parameterIdProperty, id::tune)->getDoubleAttribute (keys::parameterValue);
    };

    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE (round);
        moveFromAnotherThread();
        // Hosts save and load from threads of their own as well as from the message thread.
        juce::MemoryBlock chunk;
        if (round % 2 == 0)
            std::thread ([&] { processor.getStateInformation (chunk); }).join();
        else
            processor.getStateInformation (chunk);
        const auto tune = savedTune (chunk);

        // A round trip straight after the save changes nothing in the tree, so nothing but the
        // state application itself can void a reset the moves before the save queued.
        if (round % 4 != 0)
            moveFromAnotherThread();
        if (round % 3 == 0)
            std::thread ([&] { processor.setStateInformation (chunk.getData(), (int) chunk.getSize()); }).join();
        else
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        pumpMessages (5);

        EXPECT_NEAR (plainValue (processor, id::tune), tune, 1.0e-6f);
        EXPECT_NEAR (savedTune (chunkOf (processor)), tune, 1.0e-6f);
    }
}
} // namespace
