// thudlantern-demo-gen: writes the deterministic demo kick and bass used by `make demo`.
#include "demo/DemoSignals.h"
#include "render/AudioFiles.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3 || juce::String (argv[1]) != "--out")
    {
        std::fprintf (stderr, "usage: thudlantern-demo-gen --out FOLDER\n");
        return 1;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));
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
