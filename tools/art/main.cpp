// thudlantern-art: draws the plug-in's pictures (front panel, walnut cheeks, knob caps, icons and
// logos) into a folder. The committed files in Assets/ are its output; a test draws them again and
// compares, so the pictures never drift from the code and the layout they are drawn from.
#include "ArtSet.h"
#include "common/CommandLine.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>

int main (int argc, char** argv)
{
    const Thudlantern::Tools::CommandLine commandLine ("thudlantern-art",
                                                       "usage: thudlantern-art --out DIR [--only NAME] [--force]\n"
                                                       "  --out DIR    the folder the pictures go to\n"
                                                       "  --only NAME  draw only the picture of that name\n"
                                                       "  --force      replace pictures that are there already",
                                                       { { "--out", true }, { "--only", true }, { "--force", false } });
    const auto command = commandLine.parse (argc, argv);
    if (command.exitCode.has_value())
        return *command.exitCode;
    const auto outDir = command.parsed.valueOf ("--out"), only = command.parsed.valueOf ("--only");
    const bool force = command.parsed.has ("--force");
    if (outDir.isEmpty())
        return commandLine.usageError ("missing --out DIR");
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (outDir);
    juce::String error;
    const int written = Art::writeArtSet (dir, only, force, error);
    if (written < 0)
    {
        std::fprintf (stderr, "thudlantern-art: %s\n", error.toRawUTF8());
        return 1;
    }
    std::printf ("wrote %d files to %s\n", written, dir.getFullPathName().toRawUTF8());
    return 0;
}
