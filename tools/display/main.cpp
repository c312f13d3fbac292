#include "DisplayPicture.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: thudlantern-display-picture --bass FILE --kick FILE -o FILE.png [--scale S] [--set id=value]... "
                 "[--no-detect] [--no-sidechain] [--window [--density K]] [--force]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Thudlantern::Display::PictureRequest request;
    juce::File out;
    bool force = false, window = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto next = [&]() -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };
        if (arg == "--bass")
            request.bass = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--kick")
            request.kick = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "-o" || arg == "--out")
            out = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--scale")
            request.scale = next().getFloatValue();
        else if (arg == "--set")
        {
            const auto setting = next();
            if (! setting.contains ("="))
                return usage();
            request.settings.set (setting.upToFirstOccurrenceOf ("=", false, false), setting.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (arg == "--no-detect")
            request.detectRoot = false;
        else if (arg == "--no-sidechain")
            request.withoutSidechain = true;
        else if (arg == "--window")
            window = true;
        else if (arg == "--density")
            request.pixelDensity = next().getFloatValue();
        else if (arg == "--force")
            force = true;
        else
            return usage();
    }
    if (request.bass == juce::File() || request.kick == juce::File() || out == juce::File() ||
        ! (request.scale >= 0.45f && request.scale <= 4.0f) || ! (request.pixelDensity >= 1.0f && request.pixelDensity <= 4.0f))
        return usage();
    if (out == request.bass || out == request.kick)
    {
        std::cerr << "the picture would overwrite an input file: " << out.getFullPathName() << "\n";
        return 1;
    }
    if (out.exists() && ! force)
    {
        std::cerr << "output exists (use --force to replace it): " << out.getFullPathName() << "\n";
        return 1;
    }

    juce::String error;
    const auto picture =
        window ? Thudlantern::Display::renderEditorPicture (request, error) : Thudlantern::Display::renderDisplayPicture (request, error);
    if (picture.isNull())
    {
        std::cerr << error << "\n";
        return 1;
    }
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (picture, png) || ! out.replaceWithData (png.getData(), png.getDataSize()))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
