// The saved state and the processor's lifetime across threads: hosts save, load and destroy on
// threads of their own while the message thread switches slots, copies, undoes and redoes.
// Built into a program of its own so that it can run in a thread-sanitizer build.
#include "Analysis/Snapshot/KickSnapshotCodec.h"
#include "Processor/ParameterIds.h"
#include "support/BusyJobThread.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

namespace
{
// The parameter values of a tree, in the order saved.
juce::String valuesIn (const juce::XmlElement& tree)
{
    juce::String values;
    for (auto* entry : tree.getChildWithTagNameIterator (keys::parameterType))
        values << entry->getStringAttribute (keys::parameterIdProperty) << "=" << entry->getStringAttribute (keys::parameterValue) << " ";
    return values;
}

// What a chunk says the user has: the active slot, and the values live and in both slots.
juce::String contentOf (const juce::XmlElement& chunk)
{
    auto content = chunk.getStringAttribute (keys::presetSlotAIsActive) + " | " + valuesIn (chunk);
    for (const auto* tag : { keys::presetSlotA, keys::presetSlotB })
        if (auto* slot = chunk.getChildByName (tag))
            content << "| " << valuesIn (*slot);
    return content;
}

float depthIn (const juce::XmlElement& tree)
{
    if (auto* entry = tree.getChildByAttribute (keys::parameterIdProperty, id::depth))
        return (float) entry->getDoubleAttribute (keys::parameterValue, -1.0);
    return -1.0f;
}
} // namespace

// The host's thread saves and loads back what it saved, as fast as it can, while the message
// thread works through 1000 rounds of knob turns, slot switches, copies, undos and redos. Every
// saved chunk must load back and give the same values and slots when saved again, and hold only
// depths the message thread set: no torn or half-copied part.
TEST (StateAcrossThreads, SavesAndLoadsOnAHostThreadWhileTheMessageThreadSwitchesCopiesUndoesAndRedoes)
{
    ThudlanternProcessor processor;
    std::atomic<bool> finished { false };
    std::vector<juce::MemoryBlock> saved;

    std::thread host (
        [&]
        {
            while (! finished.load())
            {
                juce::MemoryBlock chunk;
                processor.getStateInformation (chunk);
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                saved.push_back (std::move (chunk));
            }
        });

    std::set<float> depthsSet { 0.0f };
    for (int round = 0; round < 1000; ++round)
    {
        const auto depth = (float) (1 + round % 37);
        depthsSet.insert (depth);
        turnWithGesture (processor, id::depth, depth);
        switch (round % 4)
        {
            case 0: processor.switchSlot(); break;
            case 1: processor.copySlotToOther(); break;
            case 2: processor.undo(); break;
            default:
                processor.undo();
                processor.redo();
                break;
        }
        if (round % 50 == 0)
            pumpMessages (1); // the follow-ups that the host's loads left to the message thread
    }
    finished.store (true);
    host.join();
    pumpMessages();

    ASSERT_GT (saved.size(), 0u);
    ThudlanternProcessor reader;
    for (size_t i = 0; i < saved.size(); ++i)
    {
        const auto original = xmlOf (saved[i]);
        ASSERT_NE (original, nullptr) << "chunk " << i;
        ASSERT_TRUE (ThudlanternProcessor::isStateChunk (saved[i].getData(), (int) saved[i].getSize())) << "chunk " << i;
        load (reader, saved[i]);
        const auto again = xmlOf (reader);
        ASSERT_EQ (contentOf (*again), contentOf (*original)) << "chunk " << i;

        EXPECT_EQ (depthsSet.count (depthIn (*original)), 1u) << "chunk " << i;
        int slots = 0;
        for (const auto* tag : { keys::presetSlotA, keys::presetSlotB })
            if (auto* slot = original->getChildByName (tag))
            {
                ++slots;
                EXPECT_EQ (depthsSet.count (depthIn (*slot)), 1u) << "chunk " << i << " " << tag;
            }
        EXPECT_EQ (slots, 2) << "chunk " << i;
    }
}

// Two hosts' threads load two states at once, each with its own kick snapshot. Whichever load
// comes last, the snapshot the instance keeps is the one saved with the state it shows.
TEST (StateAcrossThreads, TwoLoadsAtOnceLeaveTheSnapshotOfTheStateThatStays)
{
    auto chunkWith = [] (float depth, float snapshotPeak)
    {
        ThudlanternProcessor source;
        setPlain (source, id::depth, depth);
        auto xml = xmlOf (source);
        auto snapshot = rampSnapshot();
        snapshot.peak = snapshotPeak;
        xml->setAttribute (keys::kickSpectrumSnapshot, Thudlantern::encodeKickSnapshot (snapshot));
        return chunkOf (*xml);
    };
    const juce::MemoryBlock chunks[] = { chunkWith (10.0f, 0.25f), chunkWith (20.0f, 0.5f) };

    ThudlanternProcessor processor;
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE (round);
        std::thread first ([&] { processor.setStateInformation (chunks[0].getData(), (int) chunks[0].getSize()); });
        std::thread second ([&] { processor.setStateInformation (chunks[1].getData(), (int) chunks[1].getSize()); });
        first.join();
        second.join();

        const auto depth = plainValue (processor, id::depth);
        ASSERT_TRUE (processor.getRootCalibrator().waitForWorker (5000));
        const auto snapshot = processor.getRootCalibrator().snapshotToSave();
        ASSERT_TRUE (snapshot.valid);
        ASSERT_FLOAT_EQ (snapshot.peak, depth == 10.0f ? 0.25f : 0.5f) << "depth " << depth;
    }
    pumpMessages();
}

// Hosts may destroy the plug-in on any thread. Here a root change that arrived on the audio
// thread left its tune reset to the message thread, and the host destroys the plug-in on a worker
// while the message thread is inside that follow-up: the destructor must wait for it to end.
TEST (StateAcrossThreads, DestroyedOnAWorkerWhileTheMessageThreadRunsAFollowUp)
{
    auto processor = std::make_unique<ThudlanternProcessor>();
    auto* tune = processor->getParameterTree().getParameter (id::tune);
    setPlain (*processor, id::tune, 0.5f);

    // Holds the message thread inside the follow-up, at its tune reset.
    struct Holder : juce::AudioProcessorParameter::Listener
    {
        juce::WaitableEvent entered;
        std::atomic<bool> left { false };
        void parameterValueChanged (int, float) override
        {
            if (! juce::MessageManager::existsAndIsCurrentThread() || entered.wait (0))
                return;
            entered.signal();
            juce::Thread::sleep (200); // ample for a destructor that does not wait to free the plug-in
            left.store (true);
        }
        void parameterGestureChanged (int, bool) override {}
    } holder;
    tune->addListener (&holder);

    std::thread audio ([&] { setPlain (*processor, id::root, 5.0f); });
    audio.join();

    std::atomic<bool> destroyed { false }, destroyedWhileInside { false };
    std::thread worker (
        [&]
        {
            if (! holder.entered.wait (5000))
                return;
            processor.reset();
            destroyedWhileInside.store (! holder.left.load());
            destroyed.store (true);
        });

    EXPECT_TRUE (pumpMessagesUntil ([&] { return destroyed.load(); }));
    worker.join();
    EXPECT_FALSE (destroyedWhileInside.load());
    pumpMessages(); // what the destructor left to the message thread
}

// Every instance of a process shares one job thread, which another instance may hold for seconds
// (a pitch track at a high rate, a count waiting for its file lock). A host that loads, saves,
// prepares, plays and destroys instances on a thread of its own meanwhile must never wait for that
// job: each load leaves its restore queued behind it, the save must give the loaded state at once,
// and the destruction drops what this instance queued without waiting for the other's.
//
// The destructions run while the message thread dispatches nothing: the framework's parameter-state
// timer, which no owner can stop, would otherwise race with them (the test above covers a
// destruction during a tick).
TEST (SharedJobThread, AnotherInstanceHoldingItHoldsUpNoLoadSavePrepareOrDestruction)
{
    ThudlanternProcessor source;
    RichState::build (source);
    const auto chunk = chunkOf (source);
    const auto snapshotText = xmlOf (chunk)->getStringAttribute (keys::kickSpectrumSnapshot);
    ASSERT_TRUE (snapshotText.isNotEmpty());

    constexpr int kRounds = 8;
    std::vector<std::unique_ptr<ThudlanternProcessor>> instances;
    for (int i = 0; i < kRounds; ++i)
        instances.push_back (std::make_unique<ThudlanternProcessor>());

    BusyJobThread otherInstance;
    std::atomic<bool> finished { false };
    std::vector<bool> savedTheSnapshot (kRounds, false);
    std::thread host (
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                auto& p = *instances[(size_t) i];
                p.setStateInformation (chunk.getData(), (int) chunk.getSize()); // no pumping: not the message thread
                const auto resaved = xmlOf (p);
                savedTheSnapshot[(size_t) i] =
                    resaved != nullptr && resaved->getStringAttribute (keys::kickSpectrumSnapshot) == snapshotText;

                p.prepareToPlay (48000.0, 512);
                juce::AudioBuffer<float> buffer (p.getTotalNumInputChannels(), 512);
                buffer.clear();
                juce::MidiBuffer midi;
                p.processBlock (buffer, midi);
                p.releaseResources();
            }
            finished.store (true);
        });

    const bool hostFinished = pumpMessagesUntil ([&] { return finished.load(); });
    host.join();
    const bool heldThroughTheCalls = otherInstance.isHolding();

    std::thread ([&] { instances.clear(); }).join();
    const bool heldThroughTheDestructions = otherInstance.isHolding();
    otherInstance.release();
    pumpMessages();

    EXPECT_TRUE (hostFinished);
    EXPECT_TRUE (heldThroughTheCalls) << "a load, save or prepare waited for the other instance's job to end";
    EXPECT_TRUE (heldThroughTheDestructions) << "a destruction waited for the other instance's job to end";
    for (int i = 0; i < kRounds; ++i)
        EXPECT_TRUE (savedTheSnapshot[(size_t) i]) << "round " << i;
}
