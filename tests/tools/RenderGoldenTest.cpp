// The demo and a table of settings rendered by the built tool, compared sample for sample with
// recorded outputs (last recorded when the carve's coefficients gained their precision). A
// reshaping of the code must leave every one of them identical; a change that is meant to change
// the sound updates the table (THUDLANTERN_PRINT_RENDER_HASHES=1 prints the new rows) and says why
// in its commit.
#include "support/BuiltPaths.h"
#include "support/FileFixtures.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
juce::String run (const juce::StringArray& command)
{
    const auto result = Thudlantern::Testing::runTool (command);
    return result.exitCode == 0 ? juce::String() : command[0] + " failed: " + result.output;
}

// FNV-1a over the file's bytes: enough to tell any changed sample, and the same on every platform.
juce::String fingerprintOf (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return "unreadable";
    juce::uint64 hash = 14695981039346656037ull;
    for (size_t i = 0; i < data.getSize(); ++i)
        hash = (hash ^ (juce::uint8) data[i]) * 1099511628211ull;
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

struct GoldenCase
{
    const char* name;
    const char* arguments;
    const char* fingerprint;
};

// The first two rows are what `make demo` writes.
const GoldenCase cases[] = {
    { "demo", "--auto-root --set depth=12 --set width=2 --set release=120", "73d36783a5e995fa" },
    { "demo delta", "--auto-root --set depth=12 --set width=2 --set release=120 --delta", "335d8ab25fcff35c" },
    { "deep and steep", "--set root=A --set oct=1 --set depth=40 --set width=8 --set slope=100", "2a807b18e1c120a4" },
    { "gentle bell", "--set root=A --set oct=1 --set depth=6 --set width=0.5 --set slope=0 --set attack=20 --set release=300",
      "229413873760e284" },
    { "high-pass and length", "--set root=G# --set oct=1 --set tune=0.35 --set depth=18 --set hpf=80 --set length=50", "b9ec5db7ced8c64c" },
    { "synced release", "--set root=A --set oct=1 --set depth=24 --set releaseSync=1 --set releaseSyncDivision=1/16T --tempo 128",
      "013a42324e6e325f" },
    { "no tempo, stopped", "--set root=A --set oct=2 --set depth=12 --set releaseSync=1 --no-tempo --stopped", "2a08aa3fad368674" },
    { "odd blocks", "--set root=A --set oct=1 --set depth=12 --set slope=50 --block 77", "81f7c16a12082ebc" },
};

TEST (RenderGolden, DemoAndSettingsTableRenderExactlyAsRecorded)
{
    const Thudlantern::Testing::TemporaryFolder folder { "thudlantern-golden-" };
    const auto& dir = folder.path;
    ASSERT_TRUE (dir.isDirectory());
    ASSERT_EQ (run ({ Thudlantern::Testing::Built::demoGenTool, "--out", dir.getFullPathName() }), "");
    const bool printing = juce::SystemStats::getEnvironmentVariable ("THUDLANTERN_PRINT_RENDER_HASHES", {}).isNotEmpty();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = dir.getChildFile ("out.wav");
        juce::StringArray command { Thudlantern::Testing::Built::renderTool,
                                    "--bass",
                                    dir.getChildFile ("demo-bass.wav").getFullPathName(),
                                    "--kick",
                                    dir.getChildFile ("demo-kick.wav").getFullPathName(),
                                    "-o",
                                    output.getFullPathName(),
                                    "--force" };
        command.addTokens (c.arguments, " ", "");
        ASSERT_EQ (run (command), "");

        const auto hash = fingerprintOf (output);
        if (printing)
            std::printf ("    { \"%s\", \"%s\", \"%s\" },\n", c.name, c.arguments, hash.toRawUTF8());
        else
            EXPECT_EQ (hash, c.fingerprint);
        output.deleteFile();
    }
}
} // namespace
