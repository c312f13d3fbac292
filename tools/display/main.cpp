/*
 * Turns a command line into one PictureRequest, has it rendered offline and writes the resulting
 * image as a PNG. The options are gathered first and checked together afterwards, so the required
 * files and the ranges are judged on the final values, whatever order they came in. These checks
 * come before JUCE's GUI is started. A step that fails returns at once with the exit code the
 * command line object supplies: the renderers signal failure by a null image plus a text, the PNG
 * writer by a non-empty text.
 */
#include "DisplayPicture.h"
#include "common/CommandLine.h"
#include "common/OutputFiles.h"
#include "render/KickDetection.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    const Thudlantern::Tools::CommandLine commandLine (
        "thudlantern-display-picture",
        "usage: thudlantern-display-picture --bass FILE --kick FILE -o FILE.png [options]\n"
        "  draws the curve display and the top row (or the whole window) as they stand after an offline render\n"
        "  --scale S            the window's scale, 0.45 to 4 (default 1)\n"
        "  --set ID=VALUE       set a parameter in its own text (repeatable), e.g. --set attack=30\n"
        "  --detection MODE     the detection mode, sub (default) or punch\n"
        "  --no-detect          no root detection when the render starts\n"
        "  --no-sidechain       the host routes no sidechain: the kick file is not used\n"
        "  --window             draw the whole window, not only the two displays\n"
        "  --density K          the window picture's pixels per logical pixel, 1 to 4 (default 1)\n"
        "  --force              replace an existing picture (never an input)",
        { { "--bass", true },
          { "--kick", true },
          { "--output", true, "-o" },
          { "--scale", true },
          { "--set", true },
          { "--detection", true },
          { "--no-detect" },
          { "--no-sidechain" },
          { "--window" },
          { "--density", true },
          { "--force" } });
    const auto command = commandLine.parse (argc, argv);
    // A set exit code means that parsing has already settled the run, so the options are not
    // looked at before this point.
    if (command.exitCode.has_value())
        return *command.exitCode;

    Thudlantern::Display::PictureRequest request;
    juce::File out;
    bool force = false, window = false;
    // getChildFile resolves a relative path against the working directory and keeps an absolute
    // one as it is, so both forms are accepted.
    const auto fileFrom = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };
    for (const auto& [name, value] : command.parsed.options)
    {
        if (name == "--bass")
            request.bass = fileFrom (value);
        else if (name == "--kick")
            request.kick = fileFrom (value);
        else if (name == "--output")
            out = fileFrom (value);
        else if (name == "--scale")
            request.scale = value.getFloatValue();
        else if (name == "--set")
        {
            if (! value.contains ("="))
                return commandLine.usageError ("--set expects ID=VALUE, got \"" + value + "\"");
            // Splits at the first "=" only, so "attack=30" gives "attack" and "30", and a value
            // may itself contain "=". Setting the same id again replaces the earlier text.
            request.settings.set (value.upToFirstOccurrenceOf ("=", false, false), value.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (name == "--detection")
        {
            const auto mode = Thudlantern::Render::detectionModeFromText (value);
            if (! mode.has_value())
                return commandLine.usageError ("--detection expects sub or punch, got \"" + value + "\"");
            request.detectionMode = *mode;
        }
        else if (name == "--no-detect")
            request.detectRoot = false;
        else if (name == "--no-sidechain")
            request.withoutSidechain = true;
        else if (name == "--window")
            window = true;
        else if (name == "--density")
            request.pixelDensity = value.getFloatValue();
        else if (name == "--force")
            force = true;
    }
    // A default-constructed File stands for an option that was not given. The kick file is
    // required even with --no-sidechain.
    if (request.bass == juce::File() || request.kick == juce::File() || out == juce::File())
        return commandLine.usageError (request.bass == juce::File()   ? "missing --bass FILE"
                                       : request.kick == juce::File() ? "missing --kick FILE"
                                                                      : "missing -o FILE.png");
    // Written as a negated range test so that NaN is refused too. Text that is no number reads as
    // 0 and falls below both this minimum and the density's.
    if (! (request.scale >= 0.45f && request.scale <= 4.0f))
        return commandLine.usageError ("--scale expects a number from 0.45 to 4");
    if (! (request.pixelDensity >= 1.0f && request.pixelDensity <= 4.0f))
        return commandLine.usageError ("--density expects a number from 1 to 4");
    // Tested before --force is considered, so that option cannot let the picture replace the bass
    // or the kick file.
    if (out == request.bass || out == request.kick)
        return commandLine.failure ("the picture would overwrite an input file: " + out.getFullPathName());
    if (out.exists() && ! force)
        return commandLine.failure ("output exists (use --force to replace it): " + out.getFullPathName());

    // Declared before the picture and kept until main returns, so JUCE is still running while the
    // render works and when the image is released.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    const auto picture =
        window ? Thudlantern::Display::renderEditorPicture (request, error) : Thudlantern::Display::renderDisplayPicture (request, error);
    if (picture.isNull())
        return commandLine.failure (error);
    if (auto problem = Thudlantern::Tools::writePngFile (out, picture, "picture"); problem.isNotEmpty())
        return commandLine.failure (problem);
    return 0;
}
