/*
 * Damages a saved state chunk in up to four random places per seed and loads each result into one
 * long-lived processor. A chunk that no longer parses as XML must leave the parameters exactly as
 * they were; after every load, parsed or not, each value must be finite and within its range.
 */
#include "Processor/ParameterIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;

namespace
{
juce::MemoryBlock mutate (const juce::MemoryBlock& original, juce::Random& random)
{
    // Works on a copy, so each seed starts from the intact chunk and damage never adds up across
    // seeds.
    juce::MemoryBlock chunk (original);
    const int edits = 1 + random.nextInt (4);
    // A cut can leave nothing, and nextInt needs an upper bound above zero, so an empty chunk ends
    // the edits early.
    for (int e = 0; e < edits && chunk.getSize() > 0; ++e)
    {
        const auto size = (int) chunk.getSize();
        switch (random.nextInt (3))
        {
            // Always shortens: a size of 10 becomes 0 to 9.
            case 0: chunk.setSize ((size_t) random.nextInt (size)); break;
            case 1: chunk[random.nextInt (size)] ^= (char) (1 << random.nextInt (8)); break;
            default:
            {
                const char inserted = (char) random.nextInt (256);
                // The + 1 lets the byte also land after the last one.
                chunk.insert (&inserted, 1, (size_t) random.nextInt (size + 1));
                break;
            }
        }
    }
    return chunk;
}

// Expects values in the order of id::all, one for each id, and compares exactly, without
// tolerance.
bool sameParameters (ThudlanternProcessor& a, const std::vector<float>& values)
{
    size_t i = 0;
    for (auto* parameterId : id::all)
        if (plainValue (a, parameterId) != values[i++])
            return false;
    return true;
}
} // namespace

// Mutated real chunks: every one is either rejected whole (nothing changes) or loads values a knob
// can show. Fixed seeds keep a failure reproducible.
TEST (StateFuzz, MutatedChunksNeverCrashAndRejectedOnesChangeNothing)
{
    ThudlanternProcessor source;
    setPlain (source, id::depth, 20.0f);
    setPlain (source, id::root, 7.0f);
    source.switchSlot();
    setPlain (source, id::width, 6.0f);
    juce::MemoryBlock original;
    source.getStateInformation (original);

    ThudlanternProcessor target;
    setPlain (target, id::depth, 12.0f);
    for (juce::int64 seed = 1; seed <= 400; ++seed)
    {
        juce::Random random (seed);
        const auto chunk = mutate (original, random);
        // Taken anew for each seed, since target keeps whatever earlier chunks loaded.
        std::vector<float> valuesBefore;
        for (auto* parameterId : id::all)
            valuesBefore.push_back (plainValue (target, parameterId));

        target.setStateInformation (chunk.getData(), (int) chunk.getSize());
        pumpMessages (1);

        SCOPED_TRACE ("seed " + std::to_string (seed));
        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        if (xml == nullptr)
        {
            EXPECT_TRUE (sameParameters (target, valuesBefore));
        }
        for (auto* parameterId : id::all)
        {
            auto* parameter = target.getParameterTree().getParameter (parameterId);
            const auto& range = parameter->getNormalisableRange();
            const auto value = plainValue (target, parameterId);
            EXPECT_TRUE (std::isfinite (value));
            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
        }
    }
}
