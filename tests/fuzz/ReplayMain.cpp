// Runs saved inputs through the state fuzz target without libFuzzer, so the corpus is a test in
// every build; and writes the seed chunks the corpus starts from.
#include "fuzz/StateFuzzTarget.h"
#include "support/StateFixtures.h"

#include <cstdio>

using namespace Thudlantern::Testing;
namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

namespace
{
int fail (const juce::String& line)
{
    std::fprintf (stderr, "thudlantern_state_fuzz_replay: %s\n", line.toRawUTF8());
    return 1;
}

// Real chunks of every shape the loader knows: the seeds of the corpus.
std::vector<std::pair<const char*, juce::MemoryBlock>> seedChunks()
{
    std::vector<std::pair<const char*, juce::MemoryBlock>> seeds;

    ThudlanternProcessor initial;
    seeds.emplace_back ("initial", chunkOf (initial));

    ThudlanternProcessor rich;
    RichState::build (rich);
    seeds.emplace_back ("slot-b-detected-root-snapshot", chunkOf (rich));

    // The parameter tree alone, with its root element renamed to slot A's tag.
    auto loneSlot = initial.getParameterTree().copyState().createXml();
    loneSlot->setTagName (keys::presetSlotA);
    seeds.emplace_back ("lone-slot-a", chunkOf (*loneSlot));

    auto beforePositions = xmlOf (rich);
    removePositions (*beforePositions);
    seeds.emplace_back ("before-positions", chunkOf (*beforePositions));

    ThudlanternProcessor max;
    max.toggleMax();
    seeds.emplace_back ("max-mode", chunkOf (max));

    // Starts from the Max state and strips four attributes, so the parameters keep the values
    // toggleMax left while the record of Max and of the saved values is gone.
    auto maxWithoutProperties = xmlOf (max);
    for (auto* key : { keys::maxEnabled, keys::savedDepthBeforeMax, keys::savedWidthBeforeMax, keys::savedSlopeBeforeMax })
        maxWithoutProperties->removeAttribute (key);
    seeds.emplace_back ("max-before-max-properties", chunkOf (*maxWithoutProperties));
    return seeds;
}

int writeSeeds (const juce::File& folder)
{
    if (! folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());
    for (const auto& [name, chunk] : seedChunks())
    {
        const auto file = folder.getChildFile (juce::String ("seed-") + name);
        // An existing seed of the same name is replaced; other files in the folder stay. A failed
        // write stops here, with the earlier seeds already on disk.
        if (! file.replaceWithData (chunk.getData(), chunk.getSize()))
            return fail ("cannot write " + file.getFullPathName());
    }
    std::printf ("wrote the seeds to %s\n", folder.getFullPathName().toRawUTF8());
    return 0;
}

// Shard "I/N" replays every N-th input from the I-th on (inputs in name order), so a large
// corpus can run as several tests of similar length.
struct Shard
{
    // With 1/3, inputs 1, 4 and 7 are taken, counted from 0; the defaults take every input.
    int index = 0, count = 1;
};

int replay (const juce::StringArray& paths, Shard shard)
{
    juce::Array<juce::File> inputs;
    for (const auto& path : paths)
    {
        // getChildFile returns an absolute path unchanged, so relative and absolute arguments both
        // work.
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (target.isDirectory())
            inputs.addArray (target.findChildFiles (juce::File::findFiles, true));
        else if (target.existsAsFile())
            inputs.add (target);
        else
            return fail ("not found: " + target.getFullPathName());
    }
    if (inputs.isEmpty())
        return fail ("no inputs in " + paths.joinIntoString (", "));
    // Shards run as separate processes and pick inputs by position, so they must agree on one
    // order. A folder search promises none, and without the sort an input could run twice or not
    // at all.
    inputs.sort();

    int replayed = 0;
    for (int i = shard.index; i < inputs.size(); i += shard.count)
    {
        const auto& input = inputs.getReference (i);
        juce::MemoryBlock data;
        if (! input.loadFileAsData (data))
            return fail ("cannot read " + input.getFullPathName());
        std::fprintf (stderr, "%s\n", input.getFileName().toRawUTF8()); // names the input if the target aborts
        // A broken rule aborts the process inside this call, so reaching the summary below means
        // the chosen inputs passed.
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (data.getData()), data.getSize());
        ++replayed;
    }
    std::printf ("replayed %d inputs, all held\n", replayed);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Builds the harness, which also starts JUCE's GUI side and keeps it up until exit. It has to
    // come first, as writing the seeds creates processors too.
    LLVMFuzzerInitialize (&argc, &argv);
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() == 2 && args[0] == "--write-seeds")
        return writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    Shard shard;
    if (args.size() >= 3 && args[0] == "--shard")
    {
        const auto index = args[1].upToFirstOccurrenceOf ("/", false, false);
        const auto count = args[1].fromFirstOccurrenceOf ("/", false, false);
        shard = { index.getIntValue(), count.getIntValue() };
        // Text without a slash leaves count empty, which reads as 0 and is refused by the test for
        // less than 1. The digit check refuses "-1/4" but lets an empty string pass, hence the
        // separate test of index.
        if (! index.containsOnly ("0123456789") || ! count.containsOnly ("0123456789") || index.isEmpty() || shard.count < 1
            || shard.index >= shard.count)
            return fail ("--shard wants I/N with 0 <= I < N, not " + args[1]);
        args.removeRange (0, 2);
    }
    if (args.isEmpty() || args[0].startsWith ("-"))
    {
        // Reading args[0] from an empty StringArray gives an empty string, so a run without
        // arguments prints the usage to stderr and returns 1. A "--shard 0/4" with no path after
        // it ends here as well.
        const bool asked = args[0] == "--help" || args[0] == "-h";
        std::fprintf (asked ? stdout : stderr, "usage: thudlantern_state_fuzz_replay [--shard I/N] FILE_OR_FOLDER...\n"
                                               "       thudlantern_state_fuzz_replay --write-seeds FOLDER\n");
        return asked ? 0 : 1;
    }
    return replay (args, shard);
}
