// thudlantern-ui-settings-worker save FILE SCALE MS | load FILE SCALES MS
//   save: saves SCALE into FILE again and again for MS milliseconds, as a plug-in window whose corner
//         is dragged over and over.
//   load: reads FILE again and again for MS milliseconds, as plug-in windows opening; every read
//         must give one of the comma-separated SCALES, else the first bad read is printed.
// Several run at once in the settings file test, each as its own process, as several hosts would.
#include "Editor/Window/UiSettings.h"

#include <cmath>
#include <cstdio>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: thudlantern-ui-settings-worker save FILE SCALE MS | load FILE SCALES MS\n");
    return 2;
}

bool isOneOf (float value, const juce::StringArray& scales)
{
    for (const auto& scale : scales)
        if (std::abs (value - scale.getFloatValue()) < 1.0e-4f)
            return true;
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
        return usage();

    const juce::String mode (argv[1]);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));
    const juce::String value (argv[3]);
    const auto end = juce::Time::getMillisecondCounterHiRes() + juce::String (argv[4]).getDoubleValue();
    int rounds = 0, failures = 0;

    if (mode == "save")
    {
        for (; juce::Time::getMillisecondCounterHiRes() < end; ++rounds)
            if (! Thudlantern::saveScale (file, value.getFloatValue()))
                ++failures;

        // A lock time-out may drop a save now and then, as it may in a host; none getting through
        // means the writers shut each other out.
        if (failures == rounds)
        {
            std::fprintf (stderr, "no save of %d succeeded\n", rounds);
            return 1;
        }
    }
    else if (mode == "load")
    {
        const auto scales = juce::StringArray::fromTokens (value, ",", {});

        for (; juce::Time::getMillisecondCounterHiRes() < end; ++rounds)
        {
            const auto loaded = Thudlantern::loadSavedScale (file);

            if (! loaded.has_value() || ! isOneOf (*loaded, scales))
            {
                std::fprintf (stderr, "read %d gave %s; file now: %s\n", rounds,
                              loaded.has_value() ? juce::String (*loaded).toRawUTF8() : "nothing", file.loadFileAsString().toRawUTF8());
                return 1;
            }
        }
    }
    else
        return usage();

    std::printf ("%d rounds\n", rounds);
    return 0;
}
