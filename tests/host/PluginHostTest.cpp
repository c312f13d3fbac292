// Loads the built plug-in bundles through JUCE's own VST3 and LV2 hosting, as a host would.
#include "support/BuiltPaths.h"
#include "support/HostedPlugin.h"
#include "Processor/ParameterIds.h"
#include "support/RichStateChecks.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using namespace Thudlantern::Testing;

namespace
{
const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto disabled = juce::AudioChannelSet::disabled();

using Format = PluginFormat;

std::string formatName (const testing::TestParamInfo<Format>& info) { return nameOf (info.param); }

// Each test gets its own bundle for the format under test. The instances are locals of the test
// body, so they are gone before the bundle member is destroyed.
class PluginHostTest : public ::testing::TestWithParam<Format>
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may dereference
    // description() without asking again.
    void SetUp() override { ASSERT_NE (bundle.description(), nullptr); }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = bundle.load (48000.0, 512, &error);
        // ASSERT cannot be used in a function that returns a value, so a failed load is recorded
        // here and handed on as null; the tests must assert on the result before using it.
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Takes the plug-in's own parameter id and leaves it to the bundle to find the host's
    // counterpart. A missing one is recorded as a failure with the ids on offer, but the test goes
    // on with a null pointer unless the caller stops it.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const char* id)
    {
        auto* parameter = bundle.findParameter (instance, id);
        if (parameter == nullptr)
            ADD_FAILURE() << "no parameter " << bundle.hostIdOf (id) << " among " << bundle.offeredIds (instance).joinIntoString (", ");
        return parameter;
    }

    HostedBundle bundle { GetParam() };
};
} // namespace

TEST_P (PluginHostTest, ShowsOneEffectWithTheProductIdentity)
{
    const auto& d = *bundle.description();
    EXPECT_EQ (d.name, "Thudlantern");
    EXPECT_EQ (d.manufacturerName, "Quillforge");
    EXPECT_FALSE (d.isInstrument);
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (d.version, "1.2.0");
        EXPECT_EQ (d.category, "Fx");
    }
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
}

TEST_P (PluginHostTest, ExposesTheFourteenParametersByIdWithTheirTexts)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    struct Case
    {
        const char* id;
        const char* name;
        // Null where the text is not compared.
        const char* defaultText;
    };
    const Case cases[] = {
        { "root", "Root", "C" },
        { "oct", "Oct", "2" },
        { "tune", "Tune", nullptr },
        { "depth", "Depth", nullptr },
        { "width", "Width", "8.00" },
        { "slope", "Slope", nullptr },
        { "attack", "Attack", nullptr },
        { "release", "Release", nullptr },
        { "releaseSync", "Release Sync", nullptr },
        { "releaseSyncDivision", "Sync Note", "1/8D" },
        { "bypass", "Bypass", nullptr },
        { "delta", "Delta", nullptr },
        { "hpf", "HPF", "off" },
        { "length", "Length", nullptr },
    };
    int found = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = findParameter (*instance, c.id);
        ASSERT_NE (parameter, nullptr);
        ++found;
        EXPECT_EQ (parameter->getName (64), c.name);
        // JUCE's LV2 host draws texts from the bundle's port description, not from the plug-in.
        if (c.defaultText != nullptr && GetParam() == Format::vst3)
        {
            EXPECT_EQ (parameter->getText (parameter->getValue(), 64), c.defaultText);
        }
    }
    // A missing parameter has already ended the test, so this holds the table itself to fourteen
    // rows.
    EXPECT_EQ (found, 14);

    if (GetParam() == Format::vst3)
    {
        auto* hpf = findParameter (*instance, "hpf");
        ASSERT_NE (hpf, nullptr);
        // 120/300 is 0.4 of the normalised range, which reads as 120 Hz only if the range runs
        // evenly from 0 to 300 Hz.
        hpf->setValueNotifyingHost (120.0f / 300.0f);
        EXPECT_EQ (hpf->getText (hpf->getValue(), 64), "120 Hz");

        // The host's own order is ours.
        int index = 0;
        // Compares pointers: the parameter found by id must be the very object at the same
        // position in the host's list. The index moves on with each id, so the order of
        // ParamIds::all is part of what is tested.
        for (auto* parameterId : Thudlantern::ParamIds::all)
            EXPECT_EQ (findParameter (*instance, parameterId), instance->getParameters()[index++]) << parameterId;
    }
}

TEST_P (PluginHostTest, AcceptsAndRefusesLayoutsThroughTheWrapper)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    struct Case
    {
        juce::AudioChannelSet in, out, sidechain;
        bool accepted;
        // Also true for the refused mono to stereo row, so LV2 runs two rows: the one layout it
        // has and one it must turn down.
        bool lv2CanOffer;
    };
    // An LV2 bundle declares one fixed set of ports (stereo in, stereo sidechain, stereo out), so
    // an LV2 host can only ever ask for that one layout.
    const Case cases[] = {
        { mono, mono, mono, true, false },     { mono, mono, stereo, true, false },    { mono, mono, disabled, true, false },
        { stereo, stereo, mono, true, false }, { stereo, stereo, stereo, true, true }, { stereo, stereo, disabled, true, false },
        { mono, stereo, stereo, false, true },
    };
    for (const auto& c : cases)
    {
        if (GetParam() == Format::lv2 && ! c.lv2CanOffer)
            continue;
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription() + " + " + c.sidechain.getDescription());
        auto layout = makeLayout (c.in, c.sidechain);
        // makeLayout is given only the input and the sidechain, so the output is set afterwards;
        // the mono to stereo row depends on this.
        layout.outputBuses.getReference (0) = c.out;
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted);
    }
}

// Has two parts: the bass must pass unchanged while Depth is at its default, then two changed
// parameters must travel through a saved state into a second instance. The displayed texts, taken
// before the save, are what is compared.
TEST_P (PluginHostTest, PassesAudioWithASidechainAndRestoresItsState)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // The layout has to be set before prepareToPlay, as JUCE does not allow bus changes on a
    // running processor.
    ASSERT_TRUE (instance->setBusesLayout (makeLayout (stereo, stereo)));
    instance->prepareToPlay (48000.0, 512);

    // Channels 0 and 1 carry the bass in and out, 2 and 3 the sidechain.
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            // Time runs on across the blocks, for instance 512/48000 s at the start of the second,
            // so the sines have no jump at block edges.
            const float t = (float) (block * 512 + i) / 48000.0f;
            // The two bass channels differ by 1 Hz, so swapped or merged channels would miss the
            // tolerance.
            buffer.setSample (0, i, 0.25f * std::sin (6.2831853f * 80.0f * t));
            buffer.setSample (1, i, 0.25f * std::sin (6.2831853f * 81.0f * t));
            buffer.setSample (2, i, 0.5f * std::sin (6.2831853f * 55.0f * t));
            buffer.setSample (3, i, 0.5f * std::sin (6.2831853f * 55.0f * t));
        }
        // processBlock writes its output into the same buffer, so the input has to be copied
        // first.
        const auto dry = buffer;
        instance->processBlock (buffer, midi);
        // Depth defaults to 0 dB, so the bass passes.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), dry.getSample (ch, i), 1e-5f);
    }
    auto* depth = findParameter (*instance, "depth");
    auto* root = findParameter (*instance, "root");
    ASSERT_NE (depth, nullptr);
    ASSERT_NE (root, nullptr);
    depth->setValueNotifyingHost (0.5f);
    // Step 9 on a scale of 0 to 11. The check below that the text is not "C" makes sure the
    // default alone cannot satisfy the comparison after the reload.
    root->setValueNotifyingHost (9.0f / 11.0f);
    const auto depthText = depth->getText (depth->getValue(), 64);
    const auto rootText = root->getText (root->getValue(), 64);
    EXPECT_NE (rootText, "C");
    // LV2 hosts deliver parameter changes to the plug-in with the next processed block.
    instance->processBlock (buffer, midi);
    instance->releaseResources();

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    // JUCE's LV2 host learns the restored values from the plug-in's messages during processing.
    fresh->prepareToPlay (48000.0, 512);
    fresh->processBlock (buffer, midi);
    fresh->releaseResources();
    // Gives updates waiting on the message thread a chance to arrive before the texts are read.
    pumpMessages (50);
    auto* freshDepth = findParameter (*fresh, "depth");
    auto* freshRoot = findParameter (*fresh, "root");
    EXPECT_EQ (freshDepth->getText (freshDepth->getValue(), 64), depthText);
    EXPECT_EQ (freshRoot->getText (freshRoot->getValue(), 64), rootText);
}

namespace
{
// A VST3 host keeps the plug-in's chunk inside its own state (JUCE's host: an XML element with
// the component's stream in Base64); these reach our chunk through that wrapping.
juce::MemoryBlock wrapForVst3Host (const juce::MemoryBlock& chunk)
{
    // JUCE's Base64 text starts with the block's size and uses its own alphabet, so it has to be
    // decoded with fromBase64Encoding, as the unwrapping does, not with a standard decoder.
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (hostState, wrapped);
    return wrapped;
}

juce::MemoryBlock unwrapFromVst3Host (const juce::MemoryBlock& hostState)
{
    // Stays empty when the XML cannot be read or has no IComponent, so callers have to check what
    // they get.
    juce::MemoryBlock chunk;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}

juce::String textOf (ThudlanternProcessor& p, const char* parameterId)
{
    return p.getParameterTree().getParameter (parameterId)->getCurrentValueAsText();
}
} // namespace

using PluginHostVst3Test = PluginHostTest;

// Slots, detected root and kick snapshot go into the plug-in through the host, come out of it
// in the host's saved project, and go whole into a second hosted instance.
TEST_P (PluginHostVst3Test, CompleteStateSurvivesTheHostIntoAFreshInstance)
{
    ThudlanternProcessor source;
    RichState::build (source);

    auto first = load();
    ASSERT_NE (first, nullptr);
    const auto injected = wrapForVst3Host (chunkOf (source));
    first->setStateInformation (injected.getData(), (int) injected.getSize());
    juce::MemoryBlock project;
    first->getStateInformation (project);
    // The first instance is destroyed before the second is loaded, so the project block is all
    // that connects them.
    first.reset();

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (project.getData(), (int) project.getSize());
    auto* depth = findParameter (*fresh, Thudlantern::ParamIds::depth);
    auto* root = findParameter (*fresh, Thudlantern::ParamIds::root);
    ASSERT_NE (depth, nullptr);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (depth->getText (depth->getValue(), 64), textOf (source, Thudlantern::ParamIds::depth));
    EXPECT_EQ (root->getText (root->getValue(), 64), textOf (source, Thudlantern::ParamIds::root));

    juce::MemoryBlock reopened;
    fresh->getStateInformation (reopened);
    // The second instance's save is opened in a plain processor, where the whole state can be
    // checked and not just the parameters. By now it has gone through two loads and two saves in
    // the host.
    const auto chunk = unwrapFromVst3Host (reopened);
    ASSERT_GT (chunk.getSize(), 0u);
    ThudlanternProcessor inspected;
    inspected.setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpMessages();
    expectRichState (inspected);
}

// Hosts reopen a project by setting the state first and preparing the plug-in after; a save that
// follows keeps the loaded kick snapshot, every time.
TEST_P (PluginHostVst3Test, ProjectReopenedInAHostsOrderKeepsItsKickSnapshot)
{
    ThudlanternProcessor source;
    RichState::build (source);
    const auto project = wrapForVst3Host (chunkOf (source));

    // Each round uses a new instance and saves straight after prepareToPlay, with no audio and no
    // message pumping in between. A snapshot lost only under certain thread timing gets eight
    // chances to show.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        instance->setStateInformation (project.getData(), (int) project.getSize());
        instance->prepareToPlay (48000.0, 512);
        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        instance->releaseResources();

        const auto xml = xmlOf (unwrapFromVst3Host (saved));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasAttribute (Thudlantern::StateKeys::kickSpectrumSnapshot)) << "attempt " << attempt;
    }
}

// PluginHostVst3Test is another name for the same fixture class, but GoogleTest groups tests by
// the suite name written in TEST_P. That keeps these tests apart from the ones below and lets them
// run for VST3 alone, whose wrapping they depend on.
INSTANTIATE_TEST_SUITE_P (Vst3, PluginHostVst3Test, ::testing::Values (Format::vst3), formatName);

INSTANTIATE_TEST_SUITE_P (Formats, PluginHostTest, ::testing::Values (Format::vst3, Format::lv2), formatName);
