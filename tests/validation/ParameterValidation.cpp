// Parameters as hosts move them: from the audio thread between blocks and from another thread
// while blocks run, with texts that read back; bypass on, off and kept in the saved state.
#include "ValidationSupport.h"

#include <future>

using namespace Thudlantern::Validation;
namespace id = Thudlantern::ParamIds;

namespace
{
class ParameterValidation : public TargetTest
{
protected:
    void SetUp() override
    {
        TargetTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto* parameterId : id::all)
        {
            parameters.push_back (plugin.parameter (*instance, parameterId));
            ASSERT_NE (parameters.back(), nullptr) << parameterId;
        }
    }

    std::vector<juce::AudioProcessorParameter*> parameters;
};

// The host's bypass switch, then the plug-in's own; in-process and in VST3 they are one.
std::vector<juce::AudioProcessorParameter*> bypassSwitches (juce::AudioProcessor& instance, juce::AudioProcessorParameter* own)
{
    std::vector<juce::AudioProcessorParameter*> switches { own };
    if (auto* hosts = instance.getBypassParameter(); hosts != nullptr && hosts != own)
        switches.insert (switches.begin(), hosts);
    return switches;
}
} // namespace

// The audio thread sets a random parameter before every block, as automation does, while another
// thread sets random values through texts; the changes land between and inside blocks.
TEST_P (ParameterValidation, RandomValuesFromTheAudioThreadAndAnotherThreadWhileProcessing)
{
    instance->prepareToPlay (48000.0, 128);
    AudioWatch watch (GetParam());
    watch.calibrate (*instance, 4, 128);

    // Every parameter moves, Release Sync too: switching it off makes the knob take over the synced
    // release time, a write the audio thread must leave to the message thread.
    const auto& moved = parameters;

    std::mt19937 audioRandom (7);
    {
        AudioThread audio (*instance, watch, 2, 2, 128, Signals::noise (3), Signals::kick (48000.0),
                           [&] (juce::int64)
                           {
                               std::uniform_int_distribution<size_t> which (0, moved.size() - 1);
                               std::uniform_real_distribution<float> value (0.0f, 1.0f);
                               moved[which (audioRandom)]->setValue (value (audioRandom));
                           });

        std::mt19937 random (11);
        std::string firstMismatch;
        std::atomic<bool> otherDone { false };
        // JUCE's VST3 host takes the message manager's lock for every text it asks the plug-in for.
        // Taken from another thread, that lock lets its taker through as soon as the message thread
        // has raised a flag, while the message thread still signals an event inside the lock object:
        // the host's lock lives in the caller's stack frame, which may be gone and reused by then,
        // and under Wine the message thread crashed writing through a mutex pointer read from the
        // reused stack (once in about 150 runs under load). So the other thread holds one lock
        // object of its own, which outlives the thread, around its three text calls of the VST3
        // instance: the host's locks find it held and take none. Real hosts call the plug-in's
        // texts from any thread with no lock, as the in-process run does.
        juce::MessageManager::Lock messageThreadLock;
        std::thread other (
            [&]
            {
                std::uniform_int_distribution<size_t> which (0, moved.size() - 1);
                std::uniform_real_distribution<float> value (0.0f, 1.0f);
                for (int i = 0; i < 400; ++i)
                {
                    auto* parameter = moved[which (random)];
                    juce::String text, readBack;
                    float parsed = 0.0f;
                    {
                        std::optional<juce::MessageManager::Lock::ScopedLockType> held;
                        if (GetParam() == Target::vst3)
                            held.emplace (messageThreadLock);
                        text = parameter->getText (value (random), 64);
                        parsed = parameter->getValueForText (text);
                        readBack = parameter->getText (parsed, 64);
                    }
                    if (readBack != text && firstMismatch.empty())
                        firstMismatch = parameter->getName (64).toStdString() + ": \"" + text.toStdString() + "\" reads back as \"" +
                                        readBack.toStdString() + "\"";
                    parameter->setValueNotifyingHost (parsed);
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
                otherDone = true;
            });
        // The host's texts wait for the message thread, so it keeps running meanwhile, as in a host.
        while (! otherDone)
            pumpMessages (5);
        other.join();
        audio.waitForBlocks (20);
        audio.stop();
        EXPECT_TRUE (firstMismatch.empty()) << firstMismatch;
    }
    pumpMessages (50);
    EXPECT_GT (watch.blocks, 20);
    watch.expectClean ("random parameters");
}

// A host may ask for texts and set values from a thread of its own while its message thread waits
// for that thread (a window joining a worker, say): a plug-in that needed the message thread there
// would freeze the session. The processor is asked directly, as the plug-in wrappers ask it: JUCE's
// VST3 host takes the message manager's lock for every text itself, and its LV2 host writes the
// texts without the plug-in.
TEST (ParameterValidationInProcess, TextsAndValuesFromAHostThreadWhileTheMessageThreadWaitsForIt)
{
    ThudlanternProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::promise<void> answered;
    auto done = answered.get_future();
    std::thread host (
        [&]
        {
            for (auto* parameter : processor.getParameters())
                for (const float value : { 0.0f, 0.37f, 1.0f, 0.5f })
                    parameter->setValueNotifyingHost (parameter->getValueForText (parameter->getText (value, 64)));
            answered.set_value();
        });
    // The message thread dispatches nothing while it waits.
    const bool inTime = done.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    while (done.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        pumpMessages (5);
    host.join();
    EXPECT_TRUE (inTime) << "the host's thread waited for the message thread";
    pumpMessages (50);
}

// Two switches bypass the plug-in: the host's (LV2: the enable port) and the plug-in's own
// parameter (the window's button). Either gives the dry bass after the crossfade and stays where it
// was put; the plug-in's own is kept in the saved state.
TEST_P (ParameterValidation, BypassOnOffAndSavedWithTheState)
{
    auto* own = plugin.parameter (*instance, id::bypass);
    ASSERT_NE (own, nullptr);
    const auto switches = bypassSwitches (*instance, own);
    plugin.parameter (*instance, id::depth)->setValueNotifyingHost (1.0f);
    plugin.parameter (*instance, id::attack)->setValueNotifyingHost (0.0f);
    instance->prepareToPlay (48000.0, 256);
    AudioWatch watch (GetParam());
    watch.calibrate (*instance, 4, 256);

    juce::int64 position = 0;
    // How far the output strays from the input over the second half of a 0.4 s run.
    auto run = [&] (juce::AudioProcessor& p, AudioWatch& w)
    {
        juce::AudioBuffer<float> buffer (4, 256);
        const auto bass = Signals::sine (65.406, 48000.0, 0.5f);
        const auto kick = Signals::kick (48000.0);
        float largest = 0.0f;
        for (int b = 0; b < 75; ++b, position += 256)
        {
            fill (buffer, 2, bass, kick, position);
            const auto dry = buffer;
            w.process (p, buffer);
            if (b >= 37)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        largest = std::max (largest, std::abs (buffer.getSample (ch, i) - dry.getSample (ch, i)));
        }
        return largest;
    };

    EXPECT_GT (run (*instance, watch), 0.05f) << "carving";
    for (auto* bypass : switches)
    {
        SCOPED_TRACE (bypass == own ? "the plug-in's bypass" : "the host's bypass");
        bypass->setValueNotifyingHost (1.0f);
        EXPECT_LT (run (*instance, watch), 1.0e-6f) << "bypassed";
        EXPECT_GT (bypass->getValue(), 0.5f) << "the switch stays on";
        bypass->setValueNotifyingHost (0.0f);
        EXPECT_GT (run (*instance, watch), 0.05f) << "carving again";
        EXPECT_LT (bypass->getValue(), 0.5f) << "the switch stays off";
    }

    own->setValueNotifyingHost (1.0f);
    run (*instance, watch);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    watch.expectClean ("bypass");

    auto reopened = plugin.load();
    ASSERT_NE (reopened, nullptr);
    ASSERT_TRUE (reopened->setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    reopened->setStateInformation (state.getData(), (int) state.getSize());
    reopened->prepareToPlay (48000.0, 256);
    settle (*reopened);
    auto* reopenedBypass = plugin.parameter (*reopened, id::bypass);
    ASSERT_NE (reopenedBypass, nullptr);
    EXPECT_GT (reopenedBypass->getValue(), 0.5f) << "bypass comes back with the project";
    AudioWatch reopenedWatch (GetParam());
    reopenedWatch.calibrate (*reopened, 4, 256);
    EXPECT_LT (run (*reopened, reopenedWatch), 1.0e-6f) << "the reopened project plays bypassed";
    reopenedWatch.expectClean ("reopened bypassed");
}

// While nothing changes, the plug-in tells the host of no parameter change: not while it plays,
// not with either bypass switch on.
TEST_P (ParameterValidation, NoParameterChangeReachesTheHostWhileNothingChanges)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        std::atomic<int> changes { 0 };
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } counter;
    auto* own = plugin.parameter (*instance, id::bypass);
    ASSERT_NE (own, nullptr);
    const auto switches = bypassSwitches (*instance, own);
    instance->prepareToPlay (48000.0, 256);
    settle (*instance);

    juce::AudioBuffer<float> buffer (4, 256);
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    auto idle = [&]
    {
        for (auto* parameter : instance->getParameters())
            parameter->addListener (&counter);
        counter.changes = 0;
        for (int b = 0; b < 40; ++b, position += 256)
        {
            fill (buffer, 2, Signals::sine (65.406, 48000.0, 0.5f), Signals::kick (48000.0), position);
            instance->processBlock (buffer, midi);
        }
        pumpMessages (20);
        for (auto* parameter : instance->getParameters())
            parameter->removeListener (&counter);
        return counter.changes.load();
    };

    EXPECT_EQ (idle(), 0) << "playing";
    for (auto* bypass : switches)
    {
        SCOPED_TRACE (bypass == own ? "the plug-in's bypass" : "the host's bypass");
        bypass->setValueNotifyingHost (1.0f);
        settle (*instance);
        EXPECT_EQ (idle(), 0) << "bypassed";
        bypass->setValueNotifyingHost (0.0f);
        settle (*instance);
    }
}

INSTANTIATE_TEST_SUITE_P (Targets, ParameterValidation, everyTarget(), targetName);
