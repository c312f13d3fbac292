/*
 * Drives a processor the way a host does, through bus layouts, parameter edits, audio blocks and
 * saved state, and checks what comes out. Each test gets a new fixture and so a new processor,
 * whose meters and parameters start at their defaults. Tests that process audio choose the bus
 * layout, then call prepareToPlay, then processBlock. The thread of a parameter edit matters: the
 * tune reset that follows a new root happens at once on the test's own thread, but waits for the
 * message loop when the edit comes from a std::thread.
 */
#include "Processor/ParameterIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;

namespace
{
const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto disabled = juce::AudioChannelSet::disabled();

class ProcessorTest : public ::testing::Test
{
protected:
    ThudlanternProcessor processor;

    // Fills main channels with a sine and the sidechain with a decaying "kick".
    juce::AudioBuffer<float> makeBlock (int mainChannels, int sidechainChannels, int samples, int offset = 0)
    {
        // Main channels come first and the sidechain follows, as in the buffer a host passes in: a
        // stereo main with a mono sidechain makes 3 channels, the sidechain at index 2.
        juce::AudioBuffer<float> buffer (mainChannels + sidechainChannels, samples);
        for (int i = 0; i < samples; ++i)
        {
            // Consecutive offsets join without a jump in phase. The rate is fixed here, so callers
            // must prepare the processor at 48000 too.
            const auto t = (float) (offset + i) / 48000.0f;
            // Each channel is shifted by one radian, so swapped or copied channels would not pass
            // for the right ones.
            for (int ch = 0; ch < mainChannels; ++ch)
                buffer.setSample (ch, i, 0.3f * std::sin (6.2831853f * 55.0f * t + (float) ch));
            for (int ch = 0; ch < sidechainChannels; ++ch)
                buffer.setSample (mainChannels + ch, i, 0.7f * std::sin (6.2831853f * 60.0f * t) * std::exp (-8.0f * t));
        }
        return buffer;
    }
};
} // namespace

TEST_F (ProcessorTest, AcceptsEqualMonoOrStereoMainWithAnyUsableSidechain)
{
    struct Case
    {
        juce::AudioChannelSet mainIn, mainOut, sidechain;
        bool accepted;
    };
    const Case cases[] = {
        { mono, mono, mono, true },
        { mono, mono, stereo, true },
        { mono, mono, disabled, true },
        { stereo, stereo, mono, true },
        { stereo, stereo, stereo, true },
        { stereo, stereo, disabled, true },
        { mono, stereo, stereo, false },
        { stereo, mono, mono, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), stereo, false },
        { stereo, stereo, juce::AudioChannelSet::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mainIn.getDescription() + " -> " + c.mainOut.getDescription() + ", sidechain " + c.sidechain.getDescription());
        auto layout = makeLayout (c.mainIn, c.sidechain);
        // makeLayout takes a single main set, so the output is replaced here to form unequal pairs
        // such as mono in, stereo out.
        layout.outputBuses.getReference (0) = c.mainOut;
        // This only asks about the layout and does not apply it, so the cases cannot influence
        // each other.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST_F (ProcessorTest, IdentityAndHostFacingDefaults)
{
    EXPECT_EQ (processor.getName(), "Thudlantern");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // The one program is not renamed: hosts may rely on the name they listed.
    processor.changeProgramName (0, "Mine");
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getBypassParameter(), processor.getParameterTree().getParameter (id::bypass));
    EXPECT_EQ (processor.getBusCount (true), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // Before the first block both peaks read -1, which no real level can be, so a reader can tell
    // "nothing measured" from silence at 0.
    EXPECT_FLOAT_EQ (processor.getMeters().takeSidechainPeak(), -1.0f);
    EXPECT_FLOAT_EQ (processor.getMeters().takeCarveBandPeak(), -1.0f);
    // NaN compares unequal even to itself, so it has to be tested with isnan.
    EXPECT_TRUE (std::isnan (processor.getMeters().headroomDb.load()));
}

TEST_F (ProcessorTest, CarveFrequencyFollowsRootOctaveAndTune)
{
    struct Case
    {
        int root, oct;
        float tune, hz;
    };
    // The expected values follow 55 * 2^((root - 9 + 12 * oct + tune) / 12). For root 0, oct 1,
    // tune 0 the exponent is 3/12, giving 65.406 Hz; for 11, 2, 1.0 it is 27/12, giving 261.63 Hz.
    const Case cases[] = {
        { 0, 1, 0.0f, 65.406f },  // defaults: C2
        { 9, 0, 0.0f, 55.0f },    // A1
        { 0, 1, 0.5f, 67.32f },   // C2 + 0.5 st
        { 0, 0, -1.0f, 30.868f }, // lowest: B0
        { 11, 2, 1.0f, 261.63f }, // highest: C4
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + "/" + juce::String (c.oct) + "/" + juce::String (c.tune));
        // Root goes before tune because changing it here zeroes the tune: in the last case a tune
        // of 1.0 set ahead of root 11 would be lost.
        setPlain (processor, id::root, (float) c.root);
        setPlain (processor, id::oct, (float) c.oct);
        setPlain (processor, id::tune, c.tune);
        EXPECT_NEAR (processor.getRootFrequencyHz(), c.hz, 0.01f);
    }
}

TEST_F (ProcessorTest, ChangingRootOnTheMessageThreadResetsTune)
{
    setPlain (processor, id::tune, 0.4f);
    setPlain (processor, id::root, 9.0f);
    // The test does not pump messages before this read, so the reset must happen within the root
    // edit itself.
    EXPECT_FLOAT_EQ (plainValue (processor, id::tune), 0.0f);

    // Octave changes keep the tune.
    setPlain (processor, id::tune, 0.4f);
    setPlain (processor, id::oct, 2.0f);
    EXPECT_NEAR (plainValue (processor, id::tune), 0.4f, 1e-6f);
}

TEST_F (ProcessorTest, RootAutomatedOnAnotherThreadCarvesWithTuneZeroUntilTheFollowUpResetsIt)
{
    setPlain (processor, id::tune, 0.5f);
    std::thread host ([this] { setPlain (processor, id::root, 9.0f); });
    // Joining waits for the edit but runs no message loop, so the reset is still pending
    // afterwards.
    host.join();

    // Until the message thread runs, the tune parameter still reads 0.5 but the carve ignores it.
    EXPECT_NEAR (plainValue (processor, id::tune), 0.5f, 1e-6f);
    // Root 9 in the default octave 1 is A2, 110 Hz. With the tune of 0.5 applied it would be about
    // 113.2 Hz, far outside the tolerance.
    EXPECT_NEAR (processor.getRootFrequencyHz(), 110.0f, 0.01f);

    // The listener only flagged it: the message thread's next tick picks it up.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return plainValue (processor, id::tune) == 0.0f; }));
    // The carve must not move when the reset lands, since ignoring the tune and writing zero to it
    // give the same frequency.
    EXPECT_NEAR (processor.getRootFrequencyHz(), 110.0f, 0.01f);

    // A tune automated after the root wins over the pending reset.
    std::thread automation (
        [this]
        {
            setPlain (processor, id::root, 2.0f);
            setPlain (processor, id::tune, 0.25f);
        });
    automation.join();
    // A fixed pump is needed because the check is that nothing happens: the tune already reads
    // 0.25, so waiting for that value would return before a wrong reset could arrive.
    pumpMessages (100);
    EXPECT_NEAR (plainValue (processor, id::tune), 0.25f, 1e-6f);
}

TEST_F (ProcessorTest, TogglesFlipBypassAndDelta)
{
    processor.toggleBypass();
    EXPECT_FLOAT_EQ (plainValue (processor, id::bypass), 1.0f);
    processor.toggleBypass();
    EXPECT_FLOAT_EQ (plainValue (processor, id::bypass), 0.0f);
    processor.toggleDelta();
    EXPECT_FLOAT_EQ (plainValue (processor, id::delta), 1.0f);
}

TEST_F (ProcessorTest, GesturesReachOnlyParametersThatExist)
{
    struct GestureCounter : juce::AudioProcessorListener
    {
        int begun = 0, ended = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
    } counter;
    processor.addListener (&counter);
    // The unknown id must be skipped without stopping the call, so three ids give two begins and
    // two matching ends.
    processor.beginGestures ({ "depth", "width", "noSuchParameter" });
    processor.endGestures ({ "depth", "width", "noSuchParameter" });
    // The counter lives on the stack and the processor outlives it, so it has to be removed before
    // the test returns.
    processor.removeListener (&counter);
    EXPECT_EQ (counter.begun, 2);
    EXPECT_EQ (counter.ended, 2);
}

TEST_F (ProcessorTest, PassesTheBassThroughAtDepthZeroIncludingBlocksLongerThanPrepared)
{
    struct Case
    {
        juce::AudioChannelSet main, sidechain;
        int prepared, blockLength;
    };
    // The last case sends 300 samples after preparing for 128, so samples 128 to 299 must come
    // through unchanged as well.
    const Case cases[] = {
        { stereo, stereo, 256, 256 },   { mono, mono, 256, 256 },     { stereo, mono, 256, 256 },
        { stereo, disabled, 256, 256 }, { stereo, stereo, 128, 300 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.main.getDescription() + " / " + c.sidechain.getDescription() + " / " + juce::String (c.blockLength));
        // The depth is not set, so this relies on its default of 0 dB.
        ThudlanternProcessor p;
        ASSERT_TRUE (p.setBusesLayout (makeLayout (c.main, c.sidechain)));
        p.prepareToPlay (48000.0, c.prepared);
        const int mainChannels = c.main.size();
        const int sidechainChannels = c.sidechain.size();
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            // The offset grows with each block, so the four blocks form one continuous signal and
            // errors at block edges show up.
            auto buffer = makeBlock (mainChannels, sidechainChannels, c.blockLength, block * c.blockLength);
            // processBlock writes into the buffer it is given, so the input is copied first.
            const auto dry = buffer;
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < mainChannels; ++ch)
                for (int i = 0; i < c.blockLength; ++i)
                    // A 0 dB bell normalised in single precision is unity to within rounding.
                    ASSERT_NEAR (buffer.getSample (ch, i), dry.getSample (ch, i), 1e-6f) << "channel " << ch << " sample " << i;
        }
        EXPECT_EQ (p.getMeters().sidechainChannelCount.load(), sidechainChannels);
        EXPECT_NE (p.getMeters().lastProcessMs.load(), 0u);
    }
}

TEST_F (ProcessorTest, PublishesTransportAndSidechainPeak)
{
    ASSERT_TRUE (processor.setBusesLayout (makeLayout (stereo, stereo)));
    TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    auto buffer = makeBlock (2, 2, 512);
    playHead.playing = false;
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.getMeters().hostIsPlaying.load());

    // With no position from the host the processor reports playing. The block before left the flag
    // false, so true can only come from this one.
    playHead.givesPosition = false;
    buffer = makeBlock (2, 2, 512);
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (processor.getMeters().hostIsPlaying.load());

    const float held = processor.getMeters().takeSidechainPeak();
    // The kick peaks near sample 200 of 512, at about 0.7 * exp(-8 / 240) = 0.68. Taking the peak
    // also clears it, so the next read gives -1.
    EXPECT_GT (held, 0.6f); // the decaying kick's largest sample in these blocks
    EXPECT_LE (held, 0.7f);
    EXPECT_FLOAT_EQ (processor.getMeters().takeSidechainPeak(), -1.0f);
    // The play head is local while the processor belongs to the fixture, so its pointer is cleared
    // before it dangles.
    processor.setPlayHead (nullptr);
}

TEST_F (ProcessorTest, StateRoundTripsAndForeignDataLeavesItIntact)
{
    setPlain (processor, id::depth, 12.0f);
    setPlain (processor, id::root, 9.0f);
    setPlain (processor, id::tune, 0.3f); // restoring the root must not reset the restored tune
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    ThudlanternProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // Pumping first gives a tune reset queued by the restored root the chance to run, which would
    // turn 0.3 into 0.
    pumpMessages();
    EXPECT_FLOAT_EQ (plainValue (restored, id::depth), 12.0f);
    EXPECT_FLOAT_EQ (plainValue (restored, id::root), 9.0f);
    EXPECT_NEAR (plainValue (restored, id::tune), 0.3f, 1e-6f);

    juce::MemoryBlock otherTag;
    // This chunk has a valid binary header and well-formed XML, so only its root tag can get it
    // refused.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING_ELSE"), otherTag);
    const char garbage[] = "not a state chunk at all";
    restored.setStateInformation (garbage, (int) sizeof (garbage));
    restored.setStateInformation (otherTag.getData(), (int) otherTag.getSize());
    // Half of a real chunk keeps its header but breaks off inside the XML.
    restored.setStateInformation (state.getData(), (int) state.getSize() / 2);
    EXPECT_FLOAT_EQ (plainValue (restored, id::depth), 12.0f);
    EXPECT_FLOAT_EQ (plainValue (restored, id::root), 9.0f);
}
