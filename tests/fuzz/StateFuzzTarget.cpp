// Feeds arbitrary bytes to the processor's state loading and checks what a host relies on:
// nothing crashes, data that is not our chunk changes nothing, every value a loaded state leaves
// is one a knob can show, and a loaded state saves back as itself.
#include "fuzz/StateFuzzTarget.h"
#include "support/StateFixtures.h"

#include <cstdio>
#include <cstdlib>

using namespace Thudlantern::Testing;

namespace
{
void check (bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf (stderr, "state fuzz: %s\n", what);
    std::abort();
}

std::unique_ptr<ThudlanternProcessor> makeProcessor()
{
    // No statistics folder: nothing here is a user's detection.
    return std::make_unique<ThudlanternProcessor> (&juce::Time::getMillisecondCounter, juce::File());
}

void load (ThudlanternProcessor& p, const void* data, size_t size) { p.setStateInformation (data, (int) size); }

bool parametersAreShowable (ThudlanternProcessor& p)
{
    for (auto* parameterId : Thudlantern::ParamIds::all)
    {
        const auto& range = p.getParameterTree().getParameter (parameterId)->getNormalisableRange();
        const auto value = plainValue (p, parameterId);
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return false;
    }
    return true;
}

// Names where two saved states part, so a failure explains itself.
void reportDifference (const juce::MemoryBlock& first, const juce::MemoryBlock& second)
{
    const auto a = xmlOf (first)->toString(), b = xmlOf (second)->toString();
    int at = 0;
    while (at < a.length() && at < b.length() && a[at] == b[at])
        ++at;
    const auto around = [at] (const juce::String& text) { return text.substring (juce::jmax (0, at - 80), at + 80); };
    std::fprintf (stderr, "state fuzz: saved once:  ...%s...\nstate fuzz: saved again: ...%s...\n", around (a).toRawUTF8(),
                  around (b).toRawUTF8());
}

// The processor under test starts every input from the same rich state: slot B active, a
// detected root, a kick snapshot. A second processor echoes each loaded state back.
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<ThudlanternProcessor> processor = makeProcessor();
    juce::MemoryBlock baseline;
    bool atBaseline = true;

    // Building a processor (its analysis threads above all) costs far more than a load, so the
    // echo is kept and put back to a fresh instance's state before each use. Only if it disagrees
    // does a brand-new instance decide, so nothing an earlier input left in the echo (a kick
    // snapshot a state without one does not clear) can raise a false finding.
    std::unique_ptr<ThudlanternProcessor> echo = makeProcessor();
    juce::MemoryBlock freshState = chunkOf (*echo);

    Harness()
    {
        RichState::build (*processor);
        baseline = chunkOf (*processor);
    }

    static juce::MemoryBlock echoed (ThudlanternProcessor& p, const juce::MemoryBlock& state)
    {
        load (p, state.getData(), state.getSize());
        return chunkOf (p);
    }

    void run (const std::uint8_t* data, size_t size)
    {
        if (! atBaseline)
            load (*processor, baseline.getData(), baseline.getSize());

        load (*processor, data, size);
        const auto after = chunkOf (*processor);
        atBaseline = after == baseline;

        check (ThudlanternProcessor::isStateChunk (after.getData(), (int) after.getSize()), "the saved state is not a state chunk");
        check (parametersAreShowable (*processor), "a parameter is outside its range or not a number");
        if (! ThudlanternProcessor::isStateChunk (data, (int) size))
        {
            check (atBaseline, "data that is not a state chunk changed the state");
            return;
        }

        load (*echo, freshState.getData(), freshState.getSize());
        if (echoed (*echo, after) == after)
            return;

        auto fresh = makeProcessor();
        const auto again = echoed (*fresh, after);
        if (again != after)
            reportDifference (after, again);
        check (again == after, "a loaded state does not save back as itself");
    }
};

Harness* harness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static Harness instance;
    harness = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (harness == nullptr)
        LLVMFuzzerInitialize (nullptr, nullptr);
    harness->run (data, size);
    return 0;
}

#if THUDLANTERN_LIBFUZZER
extern "C" size_t LLVMFuzzerMutate (std::uint8_t* data, size_t size, size_t maxSize);

// Most mutations of a chunk break its length field, and the loader then rejects it before the
// XML is read. Every other time, mutate only the XML text and keep the header true, so the
// parser, the slot and snapshot handling and the value checks get exercised.
extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    constexpr size_t header = 8;
    if ((seed & 1) != 0 || size <= header || maxSize <= header)
        return LLVMFuzzerMutate (data, size, maxSize);

    const auto textSize = LLVMFuzzerMutate (data + header, size - header, maxSize - header);
    const auto length = (juce::uint32) (textSize > 0 ? textSize - 1 : 0); // the text ends in a zero byte
    for (int i = 0; i < 4; ++i)
        data[4 + i] = (std::uint8_t) (length >> (8 * i));
    return header + textSize;
}
#endif
