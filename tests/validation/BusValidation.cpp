// Bus layouts as a host sets them: every supported one works, the sidechain can come and go while
// prepared, and layouts the plug-in cannot serve are refused without harm.
#include "ValidationSupport.h"

using namespace Thudlantern::Validation;
namespace id = Thudlantern::ParamIds;

namespace
{
// Switches an instance between bus layouts and judges by its audio whether each one works. After a
// layout is set and the watch calibrated for its channels, carveOver() plays a bass against a kick
// and returns the largest difference between output and input: above 0.05 the bass was carved,
// below 1e-6 it passed. The sample position lives in the fixture and runs on across those calls.
// The refusal test plays nothing and compares layouts only.
const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto disabled = juce::AudioChannelSet::disabled();

// An LV2 bundle declares one fixed set of ports, so only the processor and VST3 switch layouts.
class BusValidation : public TargetTest
{
protected:
    void SetUp() override
    {
        TargetTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so without this
        // check the lines below would go on to use the instance.
        if (HasFatalFailure())
            return;
        // Both values are normalised: 1.0 and 0.0 are the ends of each parameter's range, not
        // amounts in its units.
        plugin.parameter (*instance, id::depth)->setValueNotifyingHost (1.0f);
        plugin.parameter (*instance, id::attack)->setValueNotifyingHost (0.0f);
    }

    // Runs a bass at the carve's note (C2) with the kick on the sidechain, and returns how far the
    // output strayed from the input over the last blocks.
    float carveOver (int blocks, AudioWatch& watch)
    {
        const auto layout = instance->getBusesLayout();
        const int main = layout.getMainInputChannels();
        // Zero when there is no second input bus or when it is disabled, so the same code serves
        // layouts with and without a sidechain.
        const int sidechain = layout.inputBuses.size() > 1 ? layout.inputBuses[1].size() : 0;
        // The block is processed in place, so it needs room for whichever is wider, all inputs or
        // all outputs: stereo with a stereo sidechain takes 4 channels, mono without one takes 1.
        juce::AudioBuffer<float> buffer (std::max (main + sidechain, layout.getMainOutputChannels()), 256);
        const auto bass = Signals::sine (65.406, 48000.0, 0.5f);
        const auto kick = Signals::kick (48000.0);
        float largestChange = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            fill (buffer, main, bass, kick, position);
            // A deep copy, taken before processing overwrites the input.
            const auto dry = buffer;
            watch.process (*instance, buffer);
            position += buffer.getNumSamples();
            // The first half gives the plug-in time to settle: of 80 blocks, 40 to 79 are
            // measured. Samples are compared at equal indices, which holds only while the plug-in
            // reports and has no latency.
            if (b >= blocks / 2)
                for (int ch = 0; ch < main; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        largestChange = std::max (largestChange, std::abs (buffer.getSample (ch, i) - dry.getSample (ch, i)));
        }
        return largestChange;
    }

    // Counted in samples. Bass and kick carry on from here after a layout change instead of
    // starting over.
    juce::int64 position = 0;
};
} // namespace

TEST_P (BusValidation, EverySupportedLayoutSetProcessedAndRestored)
{
    struct Case
    {
        juce::AudioChannelSet main, sidechain;
        bool carves;
    };
    const Case cases[] = {
        { mono, mono, true },   { mono, stereo, true },   { mono, disabled, false },
        { stereo, mono, true }, { stereo, stereo, true }, { stereo, disabled, false },
    };
    for (const auto& c : cases)
    {
        const auto where = c.main.getDescription() + " with sidechain " + c.sidechain.getDescription();
        SCOPED_TRACE (where);
        // The instance is released before each change of layout, as a hosted plug-in takes none
        // while active.
        instance->releaseResources();
        ASSERT_TRUE (instance->setBusesLayout (makeLayout (c.main, c.sidechain)));
        EXPECT_EQ (instance->getBusesLayout(), makeLayout (c.main, c.sidechain));
        instance->prepareToPlay (48000.0, 256);
        AudioWatch watch (GetParam());
        watch.calibrate (*instance, instance->getTotalNumInputChannels(), 256);
        const float change = carveOver (80, watch);
        if (c.carves)
            EXPECT_GT (change, 0.05f) << "the kick should carve the bass";
        else
            EXPECT_LT (change, 1.0e-6f) << "without a sidechain the bass passes";
        watch.expectClean (where.toStdString());
    }
    // After the last case, which has no sidechain, the full stereo layout must still be accepted.
    instance->releaseResources();
    ASSERT_TRUE (instance->setBusesLayout (makeLayout (stereo, stereo)));
    EXPECT_EQ (instance->getBusesLayout(), makeLayout (stereo, stereo));
}

TEST_P (BusValidation, SidechainDisabledAndReenabledWhilePrepared)
{
    ASSERT_TRUE (instance->setBusesLayout (makeLayout (stereo, stereo)));
    instance->prepareToPlay (48000.0, 256);
    AudioWatch watch (GetParam());
    // Two main channels and two of sidechain.
    watch.calibrate (*instance, 4, 256);
    EXPECT_GT (carveOver (80, watch), 0.05f);

    // A VST3 host deactivates the plug-in around a layout change (JUCE's host refuses one while
    // active); the processor itself takes it while prepared.
    auto relayout = [&] (const juce::AudioChannelSet& sidechain)
    {
        if (hosted (GetParam()))
            instance->releaseResources();
        EXPECT_TRUE (instance->setBusesLayout (makeLayout (stereo, sidechain)));
        if (hosted (GetParam()))
            instance->prepareToPlay (48000.0, 256);
        // The input count has changed, from 4 to 2 or back, so the watch is calibrated again
        // before more audio runs.
        watch.calibrate (*instance, instance->getTotalNumInputChannels(), 256);
    };

    relayout (disabled);
    EXPECT_LT (carveOver (80, watch), 1.0e-6f) << "the bass passes once the sidechain is gone";

    relayout (stereo);
    EXPECT_GT (carveOver (80, watch), 0.05f) << "the carve comes back with the sidechain";
    watch.expectClean ("sidechain off and on");
}

TEST_P (BusValidation, LayoutsThatMustBeRefused)
{
    // A known layout to start from, which each refusal below must leave in place.
    ASSERT_TRUE (instance->setBusesLayout (makeLayout (stereo, stereo)));
    struct Case
    {
        juce::AudioChannelSet in, out, sidechain;
    };
    const Case cases[] = {
        { mono, stereo, stereo },
        { stereo, mono, stereo },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), stereo },
        { stereo, stereo, juce::AudioChannelSet::create5point1() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription() + " + " + c.sidechain.getDescription());
        auto layout = makeLayout (c.in, c.sidechain);
        // makeLayout() takes one set for the main bus, so the output is replaced afterwards to get
        // pairs such as mono in and stereo out.
        layout.outputBuses.getReference (0) = c.out;
        // The query and the actual change are tried separately, as both have to say no.
        EXPECT_FALSE (instance->checkBusesLayoutSupported (layout));
        EXPECT_FALSE (instance->setBusesLayout (layout));
        EXPECT_EQ (instance->getBusesLayout(), makeLayout (stereo, stereo)) << "a refused layout leaves the current one";
    }
}

INSTANTIATE_TEST_SUITE_P (Targets, BusValidation, testing::Values (Target::vst3, Target::inProcess), targetName);
