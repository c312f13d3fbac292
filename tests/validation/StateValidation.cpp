// Saved state as hosts use it: what is saved comes back, and a state moves from one running
// instance into another.
#include "ValidationSupport.h"

using namespace Thudlantern::Validation;
namespace id = Thudlantern::ParamIds;

namespace
{
class StateValidation : public testing::TestWithParam<Target>
{
protected:
    void SetUp() override { ASSERT_TRUE (plugin.available()); }

    std::unique_ptr<juce::AudioProcessor> prepared()
    {
        auto instance = plugin.load();
        EXPECT_NE (instance, nullptr);
        if (instance != nullptr)
        {
            EXPECT_TRUE (instance->setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
            instance->prepareToPlay (48000.0, 256);
        }
        return instance;
    }

    // Random values as a host sends them: a stepped parameter gets one of its steps (an LV2 host
    // takes them from the description's scale points, JUCE's LV2 host included).
    void randomise (juce::AudioProcessor& p, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        ThudlanternProcessor reference;
        for (const auto* parameterId : id::all)
            if (auto* parameter = plugin.parameter (p, parameterId))
            {
                auto v = value (random);
                if (auto* own = reference.getParameterTree().getParameter (parameterId); own->isDiscrete())
                    v = (float) juce::roundToInt (v * (float) (own->getNumSteps() - 1)) / (float) (own->getNumSteps() - 1);
                parameter->setValueNotifyingHost (v);
            }
    }

    static juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }

    std::map<std::string, juce::String> textsAfterLoading (const juce::MemoryBlock& state)
    {
        auto fresh = prepared();
        if (fresh == nullptr)
            return {};
        fresh->setStateInformation (state.getData(), (int) state.getSize());
        settle (*fresh);
        return textsOf (plugin, *fresh);
    }

    PluginUnderTest plugin { GetParam() };
};
} // namespace

// A host keeps its own copy of the values it set, unrounded, until the plug-in reports its own
// (JUCE's LV2 host); what the plug-in really holds shows in an instance that loads its state.
TEST_P (StateValidation, GetRandomiseSetAndGetAgain)
{
    auto instance = prepared();
    ASSERT_NE (instance, nullptr);
    settle (*instance);
    const auto original = stateOf (*instance);
    const auto originalTexts = textsOf (plugin, *instance);

    randomise (*instance, 3);
    settle (*instance);
    const auto randomised = stateOf (*instance);
    const auto randomTexts = textsAfterLoading (randomised);
    ASSERT_NE (randomTexts, originalTexts);

    instance->setStateInformation (original.getData(), (int) original.getSize());
    settle (*instance);
    EXPECT_EQ (textsOf (plugin, *instance), originalTexts);

    instance->setStateInformation (randomised.getData(), (int) randomised.getSize());
    settle (*instance);
    EXPECT_EQ (textsOf (plugin, *instance), randomTexts);

    // What it saves now is what it was given.
    EXPECT_EQ (textsAfterLoading (stateOf (*instance)), randomTexts);
}

TEST_P (StateValidation, StateFromOneInstanceIntoAnotherWhileBothProcess)
{
    auto source = prepared();
    auto target = prepared();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);
    AudioWatch sourceWatch (GetParam()), targetWatch (GetParam());
    sourceWatch.calibrate (*source, 4, 256);
    targetWatch.calibrate (*target, 4, 256);
    juce::MemoryBlock state;
    {
        AudioThread sourceAudio (*source, sourceWatch, 2, 2, 256, Signals::noise (8), Signals::kick (48000.0));
        AudioThread targetAudio (*target, targetWatch, 2, 2, 256, Signals::sine (80.0, 48000.0, 0.7f), Signals::kick (48000.0));

        randomise (*source, 21);
        sourceAudio.waitForBlocks (4);
        pumpMessages (30);
        state = stateOf (*source);
        target->setStateInformation (state.getData(), (int) state.getSize());
        targetAudio.waitForBlocks (4);
        pumpMessages (30);
        targetAudio.waitForBlocks (4);
    }
    pumpMessages (30);
    settle (*target);
    EXPECT_EQ (textsOf (plugin, *target), textsAfterLoading (state));
    sourceWatch.expectClean ("source");
    targetWatch.expectClean ("target");
}

// A state restored while the instance plays reaches the audio within a block or two, as the same
// state loaded before the first block does. An LV2 host applies a preset this way, from its own
// thread and with the audio held off meanwhile (here: under the instance's callback lock, as JUCE's
// LV2 host takes it for a restore). The carve is measured per block on a bass at the carve's note
// with kicks on the sidechain: the level it takes off, in dB.
TEST_P (StateValidation, AStateRestoredWhilePlayingReachesTheAudioAtOnce)
{
    constexpr int blockSize = 256, blocks = 160, restoreAfter = 60;
    const auto bass = Signals::sine (55.0, 48000.0, 0.5f);
    const auto kick = Signals::kick (48000.0);

    // The state to restore: a deep carve on A1, where the bass plays.
    juce::MemoryBlock state;
    {
        auto source = prepared();
        ASSERT_NE (source, nullptr);
        ThudlanternProcessor reference;
        for (const auto& [parameterId, plain] : { std::pair { id::root, 9.0f }, { id::oct, 0.0f }, { id::depth, 30.0f } })
        {
            auto* parameter = plugin.parameter (*source, parameterId);
            ASSERT_NE (parameter, nullptr) << parameterId;
            parameter->setValueNotifyingHost (reference.getParameterTree().getParameter (parameterId)->convertTo0to1 (plain));
        }
        settle (*source);
        state = stateOf (*source);
    }

    // The level taken off each block; `between` runs before a block, on the thread that plays.
    const auto play = [&] (juce::AudioProcessor& instance, const std::function<void (int block)>& between)
    {
        std::vector<double> carved ((size_t) blocks, 0.0);
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            if (between)
                between (b);
            fill (buffer, 2, bass, kick, (juce::int64) b * blockSize);
            const auto in = buffer.getRMSLevel (0, 0, blockSize);
            {
                const juce::ScopedLock audio (instance.getCallbackLock());
                instance.processBlock (buffer, midi);
            }
            carved[(size_t) b] = 20.0 * std::log10 (in / juce::jmax (1.0e-9f, buffer.getRMSLevel (0, 0, blockSize)));
        }
        return carved;
    };

    auto loadedFirst = prepared();
    ASSERT_NE (loadedFirst, nullptr);
    loadedFirst->setStateInformation (state.getData(), (int) state.getSize());
    settle (*loadedFirst);
    const auto expected = play (*loadedFirst, {});

    auto restored = prepared();
    ASSERT_NE (restored, nullptr);
    settle (*restored);
    std::atomic<int> playing { 0 };
    std::atomic<bool> restoredNow { false };
    std::vector<double> observed;
    std::thread audio (
        [&]
        {
            observed = play (*restored,
                             [&] (int b)
                             {
                                 playing = b;
                                 // The restore lands between two blocks, never before block `restoreAfter`.
                                 while (b == restoreAfter && ! restoredNow)
                                     std::this_thread::sleep_for (std::chrono::milliseconds (1));
                             });
        });
    while (playing < restoreAfter)
        pumpMessages (1);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    restoredNow = true;
    // The plug-in's own follow-ups and the host's messages go on while it plays.
    while (playing < blocks - 1)
        pumpMessages (1);
    audio.join();

    double deepest = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        SCOPED_TRACE ("block " + std::to_string (b));
        if (b < restoreAfter)
        {
            EXPECT_NEAR (observed[(size_t) b], 0.0, 0.01) << "the default state carves nothing";
        }
        else if (b >= restoreAfter + 2)
        {
            EXPECT_NEAR (observed[(size_t) b], expected[(size_t) b], 1.0);
        }
        deepest = juce::jmax (deepest, expected[(size_t) b]);
    }
    EXPECT_GT (deepest, 10.0) << "the state carves deep on the kicks";
}

INSTANTIATE_TEST_SUITE_P (Targets, StateValidation, everyTarget(), targetName);
