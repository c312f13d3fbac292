// Audio through the plug-in across sample rates, block sizes and signals: always finite, silence
// stays silence, and the audio thread never allocates or locks.
#include "ValidationSupport.h"

using namespace Thudlantern::Validation;
namespace id = Thudlantern::ParamIds;

namespace
{
class ProcessingValidation : public TargetTest
{
protected:
    void SetUp() override
    {
        TargetTest::SetUp();
        if (HasFatalFailure())
            return;
        // A deep, wide carve with a fast envelope, so the filters work hard on every signal.
        for (const auto& [parameterId, value] :
             { std::pair { id::depth, 0.9f }, { id::width, 0.8f }, { id::slope, 0.5f }, { id::attack, 0.0f }, { id::hpf, 0.2f } })
            plugin.parameter (*instance, parameterId)->setValueNotifyingHost (value);
        settle (*instance);
    }
};

struct SignalCase
{
    const char* name;
    std::function<Signal (double sampleRate)> bass, kick;
    bool silentOut;
};

std::vector<SignalCase> signalCases()
{
    return {
        { "silence, silent sidechain", [] (double) { return Signals::silence(); }, [] (double) { return Signals::silence(); }, true },
        { "DC under a kick", [] (double) { return Signals::dc (0.5f); }, [] (double sr) { return Signals::kick (sr); }, false },
        { "full-scale noise on both", [] (double) { return Signals::noise (1); }, [] (double) { return Signals::noise (2); }, false },
        { "impulses under impulses", [] (double sr) { return Signals::impulses ((int) (sr / 50)); },
          [] (double sr) { return Signals::impulses ((int) (sr / 7)); }, false },
        { "denormal level under a kick", [] (double) { return Signals::denormal(); }, [] (double sr) { return Signals::kick (sr); },
          false },
    };
}
} // namespace

// Every rate from 11 025 Hz to 384 000 Hz and every block size from 1 to 4096 appear; the table
// pairs them so that each rate meets a small and a large block somewhere.
TEST_P (ProcessingValidation, RatesBlockSizesAndSignals)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
    };
    const Case cases[] = {
        { 11025, 1 },   { 11025, 4096 }, { 22050, 7 },  { 44100, 64 },    { 44100, 511 }, { 48000, 1 },  { 48000, 4096 },
        { 88200, 511 }, { 96000, 64 },   { 176400, 7 }, { 192000, 4096 }, { 352800, 64 }, { 384000, 1 }, { 384000, 4096 },
    };
    for (const auto& c : cases)
    {
        const auto where = juce::String (c.sampleRate, 0) + " Hz, blocks of " + juce::String (c.blockSize);
        SCOPED_TRACE (where);
        instance->releaseResources();
        instance->prepareToPlay (c.sampleRate, c.blockSize);
        AudioWatch watch (GetParam());
        watch.calibrate (*instance, 4, c.blockSize);

        juce::AudioBuffer<float> buffer (4, c.blockSize);
        const int length = std::max (2 * c.blockSize, 3000);
        for (const auto& s : signalCases())
        {
            const auto bass = s.bass (c.sampleRate);
            const auto kick = s.kick (c.sampleRate);
            float loudest = 0.0f;
            for (juce::int64 start = 0; start < length; start += c.blockSize)
            {
                fill (buffer, 2, bass, kick, start);
                watch.process (*instance, buffer);
                loudest = std::max ({ loudest, buffer.getMagnitude (0, 0, c.blockSize), buffer.getMagnitude (1, 0, c.blockSize) });
            }
            if (s.silentOut)
            {
                EXPECT_EQ (loudest, 0.0f) << s.name;
            }
        }
        watch.expectClean (where.toStdString());
    }
}

// A host may change the block size from one call to the next, down to empty blocks.
TEST_P (ProcessingValidation, VariableBlockSizesInOneRun)
{
    instance->prepareToPlay (48000.0, 512);
    AudioWatch watch (GetParam());
    watch.calibrate (*instance, 4, 512);

    std::vector<int> sizes { 512, 0, 1, 300, 511, 7, 64, 0, 512, 2, 333 };
    // JUCE's VST3 and LV2 wrappers require blocks within the prepared size (their scratch buffers
    // are that long); hosts that call the processor directly may send longer ones.
    if (! hosted (GetParam()))
        sizes.insert (sizes.end(), { 1024, 4096, 513, 512 });

    const auto bass = Signals::noise (5);
    const auto kick = Signals::kick (48000.0);
    juce::int64 position = 0;
    for (const int size : sizes)
    {
        juce::AudioBuffer<float> buffer (4, size);
        fill (buffer, 2, bass, kick, position);
        const auto dry = buffer;
        watch.process (*instance, buffer);
        // Samples past the prepared size pass untouched.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 512; i < size; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), dry.getSample (ch, i)) << "block of " << size << ", sample " << i;
        position += size;
    }
    watch.expectClean ("variable blocks");
}

INSTANTIATE_TEST_SUITE_P (Targets, ProcessingValidation, everyTarget(), targetName);
