// thudlantern-demo-gen: writes the deterministic demo kick and bass used by `make demo`.
#include "common/ToolMain.h"
#include "demo/DemoSignals.h"
#include "render/AudioFiles.h"

#include <cstdio>

THUDLANTERN_TOOL_MAIN (argc, argv)
{
    const auto args = Thudlantern::Tools::argumentsOf (argc, argv);
    if (args.size() != 2 || args[0] != "--out")
    {
        std::fprintf (stderr, "usage: thudlantern-demo-gen --out FOLDER\n");
        return 1;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    const Thudlantern::Demo::DemoSettings settings;

    const auto kickFile = folder.getChildFile ("demo-kick.wav");
    const auto bassFile = folder.getChildFile ("demo-bass.wav");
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
