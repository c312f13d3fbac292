// Chunks the host fuzzer saw load back as another state: saved, loaded into a new instance and
// saved again, a chunk must give itself back, or reopening a project changes it.
#include "Processor/ParameterIds.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;
namespace modes = Thudlantern::DetectionModes;

namespace
{
juce::String textOf (const juce::MemoryBlock& chunk)
{
    auto xml = xmlOf (chunk);
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
}

// The chunk an instance saves after loading `chunk`.
juce::MemoryBlock reopened (const juce::MemoryBlock& chunk)
{
    ThudlanternProcessor instance (&juce::Time::getMillisecondCounter, juce::File());
    load (instance, chunk);
    return chunkOf (instance);
}
} // namespace

// A new instance has stored no detection results; its chunk must not read, when loaded, as one
// saved before the results existed (which gets a sub position at its root).
TEST (StateRoundTrip, ANewInstancesChunkLoadsBackAsItself)
{
    ThudlanternProcessor fresh (&juce::Time::getMillisecondCounter, juce::File());
    const auto chunk = chunkOf (fresh);
    const auto again = reopened (chunk);
    EXPECT_EQ (textOf (again), textOf (chunk));

    ThudlanternProcessor loaded (&juce::Time::getMillisecondCounter, juce::File());
    load (loaded, chunk);
    EXPECT_EQ (loaded.getPositions().loadPosition (modes::sub).hasPosition, fresh.getPositions().loadPosition (modes::sub).hasPosition);
}

// A root the user tunes is stored as the detection mode's position, a double in the tree; the
// text it is saved as must read back as the same number.
TEST (StateRoundTrip, AStoredPositionsTuneSavesBackAsItself)
{
    for (float tune : { -0.001f, 0.12f, 0.333f, -0.999f, 0.5f })
    {
        SCOPED_TRACE (tune);
        ThudlanternProcessor source (&juce::Time::getMillisecondCounter, juce::File());
        load (source, reopened (chunkOf (source))); // past the first load's own changes
        setPlain (source, id::tune, tune);
        pumpMessages();
        const auto chunk = chunkOf (source);
        EXPECT_EQ (textOf (reopened (chunk)), textOf (chunk));
    }
}
