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

INSTANTIATE_TEST_SUITE_P (Targets, StateValidation, everyTarget(), targetName);
