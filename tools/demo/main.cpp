// thudlantern-demo-gen: writes the deterministic demo kick and bass used by `make demo`.
#include "common/CommandLine.h"
#include "common/ToolMain.h"
#include "demo/DemoSignals.h"
#include "render/AudioFiles.h"

#include <cstdio>

namespace
{
// The rates hosts run at, with room on either side.
constexpr double kLowestRate = 8000.0;
// Both limits are themselves allowed. The usage text and the error message spell them out as well,
// so a change here has to be made there too.
constexpr double kHighestRate = 768000.0;
} // namespace

THUDLANTERN_TOOL_MAIN (argc, argv)
{
    const Thudlantern::Tools::CommandLine commandLine ("thudlantern-demo-gen",
                                                       "usage: thudlantern-demo-gen --out FOLDER [--rate HZ]\n"
                                                       "  writes the demo's kick and bass, demo-kick.wav and demo-bass.wav, into FOLDER\n"
                                                       "  --rate HZ  their sample rate (8000 to 768000, default 48000)",
                                                       { { "--out", true }, { "--rate", true } });
    // Help, version and usage errors have already printed their text by the time the exit code is
    // set.
    const auto command = commandLine.parse (Thudlantern::Tools::argumentsOf (argc, argv));
    if (command.exitCode.has_value())
        return *command.exitCode;
    if (! command.parsed.has ("--out"))
        return commandLine.usageError ("missing --out FOLDER");
    // A relative folder is taken from the current directory; an absolute path stands as given.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (command.parsed.valueOf ("--out"));
    Thudlantern::Demo::DemoSettings settings;
    if (command.parsed.has ("--rate"))
    {
        const auto value = command.parsed.valueOf ("--rate");
        settings.sampleRate = value.getDoubleValue();
        // The character check is needed because the conversion stops quietly at trailing text:
        // "48000Hz" would read as 48000. It also refuses signs and exponents. An empty value
        // passes that check but reads as 0, which the range refuses.
        if (! value.containsOnly ("0123456789.") || ! (settings.sampleRate >= kLowestRate && settings.sampleRate <= kHighestRate))
            return commandLine.usageError ("--rate takes a sample rate from 8000 to 768000 Hz, not " + value.quoted());
    }

    const auto kickFile = folder.getChildFile ("demo-kick.wav");
    const auto bassFile = folder.getChildFile ("demo-bass.wav");
    // Both buffers are made before the first write. A failure stops the loop, so if the bass fails
    // the kick file is already there.
    for (auto [file, buffer] : { std::pair { kickFile, Thudlantern::Demo::makeDemoKick (settings) },
                                 std::pair { bassFile, Thudlantern::Demo::makeDemoBass (settings) } })
    {
        if (auto error = Thudlantern::Render::writeAudio (file, buffer, settings.sampleRate); error.isNotEmpty())
        {
            std::fprintf (stderr, "thudlantern-demo-gen: %s\n", error.toRawUTF8());
            return 1;
        }
        std::printf ("wrote %s\n", file.getFullPathName().toRawUTF8());
    }
    return 0;
}
