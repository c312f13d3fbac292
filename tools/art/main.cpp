// thudlantern-art: draws the plug-in's pictures (front panel, walnut cheeks, knob caps, icons and
// logos) into a folder. The committed files in Assets/ are its output; a test draws them again and
// compares, so the pictures never drift from the code and the layout they are drawn from.
#include "ArtSet.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstring>

int main (int argc, char** argv)
{
    juce::String outDir, only;
    bool force = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg = juce::String::fromUTF8 (argv[i]);
        if (arg == "--out" && i + 1 < argc)
            outDir = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            only = juce::String::fromUTF8 (argv[++i]);
        else if (arg == "--force")
            force = true;
        else
        {
            std::fprintf (stderr, "usage: thudlantern-art --out DIR [--only NAME] [--force]\n");
            return 2;
        }
    }
    if (outDir.isEmpty())
    {
        std::fprintf (stderr, "usage: thudlantern-art --out DIR [--only NAME] [--force]\n");
        return 2;
    }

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
