/*
 * Defines the render tool's options and turns a split command line into a RenderOptions value or
 * one error message. The shared command line sorts the arguments using the table built here, and
 * interpretRenderArguments then converts and range-checks each value in the order given. Checks
 * that involve several options run after that loop, so they do not depend on the order in which
 * the user typed them. No file is opened here, and parameter names and values pass through as text
 * to be judged when they are applied.
 */
#include "render/RenderOptions.h"

#include "render/KickDetection.h"

namespace Thudlantern::Render
{
namespace
{
// Relative paths start at the working directory; getChildFile takes an absolute path as it is.
juce::File fileFromArgument (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }
} // namespace

// The defaults and ranges in this text are written out by hand, so a change to the RenderOptions
// defaults or to the checks below has to be repeated here.
juce::String renderUsage()
{
    return "usage: thudlantern-render --bass FILE --kick FILE -o OUT [options]\n"
           "       thudlantern-render --detect-root --kick FILE [--report FILE] [--state FILE] [--save-state FILE]\n"
           "  --detect-root      find the kick's root note as the plug-in's auto-detect does, print it and a JSON result\n"
           "  --auto-root        detect the kick's root first and carve there (explicit --set values still win)\n"
           "  --set ID=VALUE     set a parameter in its own text (repeatable), e.g. --set root=A --set hpf=off\n"
           "  --detection MODE   the detection mode, sub (default) or punch: where a detection puts the carve\n"
           "  --tempo BPM        host tempo for release sync (default 120); --no-tempo: the host gives none\n"
           "  --stopped          the host transport is stopped (default: playing)\n"
           "  --block N          block size in samples (default 512)\n"
           "  --delta            write what the carve removes instead of the carved bass\n"
           "  --report FILE      write a JSON report of the run\n"
           "  --state FILE       start from a saved plug-in state (as written by --save-state); --set values still win\n"
           "  --save-state FILE  write the plug-in's state after the run: render it again with --state, or keep a detection\n"
           "  --plot FILE.png    draw the carve over time with the kick hits, and the bass spectrum before and after\n"
           "  --plot-scale S     the picture's pixel scale, 1 to 4 (default 1; 2 for high-density screens)\n"
           "  --screenshot FILE.png  draw the plug-in window as it stands at the end of the render\n"
           "  --scale S          the window's scale in the screenshot, 0.45 to 3 (default 1)\n"
           "  --force            replace an existing output file (never an input)\n"
           "Formats: WAV, AIFF, FLAC, Ogg Vorbis (chosen by the output's extension).";
}

const Tools::CommandLine& renderCommandLine()
{
    // Built once on first use, then shared by reference. In the table, true marks an option that
    // takes a value, and "-o" is a short form of "--output", the name the interpreter compares
    // with. A new option needs an entry here, a branch in the interpreter and a line in the usage
    // text.
    static const Tools::CommandLine commandLine (
        "thudlantern-render", renderUsage(),
        { { "--bass", true },       { "--kick", true },      { "--output", true, "-o" }, { "--report", true }, { "--state", true },
          { "--save-state", true }, { "--plot", true },      { "--screenshot", true },   { "--scale", true },  { "--plot-scale", true },
          { "--set", true },        { "--detection", true }, { "--tempo", true },        { "--no-tempo" },     { "--stopped" },
          { "--block", true },      { "--detect-root" },     { "--auto-root" },          { "--delta" },        { "--force" } });
    return commandLine;
}

ParseResult interpretRenderArguments (const Tools::ParsedCommandLine& command)
{
    ParseResult result;
    auto& o = result.options;
    bool haveBass = false, haveKick = false, haveOutput = false;

    // A repeated option overwrites its earlier value, except --set, which collects. The first bad
    // value ends the loop, leaving the options partly filled, so they are meaningful only when the
    // error is empty.
    for (const auto& [arg, value] : command.options)
    {
        if (arg == "--bass")
        {
            o.bass = fileFromArgument (value);
            haveBass = true;
        }
        else if (arg == "--kick")
        {
            o.kick = fileFromArgument (value);
            haveKick = true;
        }
        else if (arg == "--output")
        {
            o.output = fileFromArgument (value);
            haveOutput = true;
        }
        else if (arg == "--report")
            o.report = fileFromArgument (value);
        else if (arg == "--state")
            o.state = fileFromArgument (value);
        else if (arg == "--save-state")
            o.saveState = fileFromArgument (value);
        else if (arg == "--plot" || arg == "--screenshot")
        {
            // The reference selects which option is filled. It is assigned before the extension
            // check, so dereferencing the optional there is valid.
            auto& picture = arg == "--plot" ? o.plot : o.screenshot;
            picture = fileFromArgument (value);
            if (! picture->hasFileExtension ("png"))
            {
                result.error = arg + " writes a PNG picture: give a file ending in .png, got \"" + value + "\"";
                return result;
            }
        }
        else if (arg == "--scale" || arg == "--plot-scale")
        {
            const bool window = arg == "--scale";
            // The window and the plot share this branch but not their limits: 0.45 is accepted for
            // --scale and refused for --plot-scale, which starts at 1.
            const float lowest = window ? 0.45f : 1.0f, highest = window ? 3.0f : 4.0f;
            auto& scale = window ? o.windowScale : o.plotScale;
            scale = value.getFloatValue();
            // The number parser ignores trailing text and would read "2x" as 2, so the characters
            // are checked too. That also refuses signs and exponents. An empty value reads as 0
            // and falls below either lower limit.
            if (! value.containsOnly ("0123456789.") || ! (scale >= lowest && scale <= highest))
            {
                result.error =
                    arg + " expects a number from " + juce::String (lowest) + " to " + juce::String (highest) + ", got \"" + value + "\"";
                return result;
            }
        }
        else if (arg == "--set")
        {
            // Only the first equals sign splits, so "a=b=c" gives the id "a" and the text "b=c".
            // An empty id is refused here, while an empty value passes and is judged when the
            // setting is applied.
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            if (! value.contains ("=") || id.isEmpty())
            {
                result.error = "--set expects ID=VALUE, got \"" + value + "\"";
                return result;
            }
            o.settings.add ({ id, value.fromFirstOccurrenceOf ("=", false, false).trim() });
        }
        else if (arg == "--detection")
        {
            const auto mode = detectionModeFromText (value);
            if (! mode.has_value())
            {
                result.error = "--detection expects sub or punch, got \"" + value + "\"";
                return result;
            }
            o.detectionMode = *mode;
        }
        else if (arg == "--tempo")
        {
            o.tempoBpm = value.getDoubleValue();
            // Zero and empty text fail the comparison, and "-120" fails on its minus sign.
            if (! value.containsOnly ("0123456789.") || ! (o.tempoBpm > 0.0))
            {
                result.error = "--tempo expects a positive number of beats per minute, got \"" + value + "\"";
                return result;
            }
        }
        else if (arg == "--no-tempo")
            o.hostGivesTempo = false;
        else if (arg == "--stopped")
            o.playing = false;
        else if (arg == "--block")
        {
            o.blockSize = value.getIntValue();
            // Digits only, so "512.5" is refused instead of being cut to 512. Both limits are
            // allowed, and an empty value reads as 0 and is refused.
            if (! value.containsOnly ("0123456789") || o.blockSize < 1 || o.blockSize > 65536)
            {
                result.error = "--block expects a block size from 1 to 65536 samples, got \"" + value + "\"";
                return result;
            }
        }
        else if (arg == "--detect-root")
            o.detectRoot = true;
        else if (arg == "--auto-root")
            o.autoRoot = true;
        else if (arg == "--delta")
            o.delta = true;
        else if (arg == "--force")
            o.force = true;
    }

    if (o.screenshot.has_value() && o.detectRoot)
    {
        result.error = "--screenshot draws a render; it cannot go with --detect-root";
        return result;
    }
    if (o.plot.has_value() && (o.detectRoot || o.delta))
    {
        // When both --detect-root and --delta are given, the message names --detect-root.
        result.error = o.detectRoot ? "--plot draws a render; it cannot go with --detect-root"
                                    : "--plot draws the carved bass; it cannot go with --delta";
        return result;
    }
    // Detection alone needs only a kick, so it returns before the check that asks for a bass and
    // an output.
    if (o.detectRoot)
    {
        if (! haveKick)
            result.error = "--detect-root needs --kick FILE";
        return result;
    }
    // Just the first missing file is named, in the order bass, kick, output: with only a bass
    // given, the message asks for the kick.
    if (! haveBass || ! haveKick || ! haveOutput)
        result.error = "missing " + juce::String (! haveBass ? "--bass FILE" : ! haveKick ? "--kick FILE" : "-o OUT");
    return result;
}
} // namespace Thudlantern::Render
