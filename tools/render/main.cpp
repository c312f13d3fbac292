// thudlantern-render: runs the real processor offline over a bass file with a kick on the sidechain.
#include "Processor/ParameterIds.h"
#include "common/OutputFiles.h"
#include "common/ToolMain.h"
#include "display/DisplayPicture.h"
#include "Processor/ThudlanternProcessor.h"
#include "render/AudioFiles.h"
#include "render/KickDetection.h"
#include "render/OfflineRenderer.h"
#include "render/ProgressBar.h"
#include "render/RenderOptions.h"
#include "render/RenderPlot.h"
#include "render/RenderReport.h"
#include "render/StateFiles.h"

#include <cstdio>

using namespace Thudlantern::Render;

namespace
{
// Returns the exit code, so callers can write `return fail (...)`; stderr keeps the message apart
// from results on stdout.
int fail (const juce::String& line)
{
    std::fprintf (stderr, "thudlantern-render: %s\n", line.toRawUTF8());
    return 1;
}

bool isInputFile (const juce::File& target, const RenderOptions& o)
{
    return isSameFile (target, o.bass) || isSameFile (target, o.kick) || (o.state.has_value() && isSameFile (target, *o.state));
}

// The input check comes first and ignores `force`: replacing an existing file can be allowed,
// overwriting an input cannot.
juce::String checkOutputTarget (const juce::File& target, const juce::String& what, const RenderOptions& o)
{
    if (isInputFile (target, o))
        return what + " must not be one of the input files: " + target.getFullPathName();
    if (target.isDirectory())
        return what + " is a folder: " + target.getFullPathName();
    if (target.exists() && ! o.force)
        return what + " already exists (use --force to replace it): " + target.getFullPathName();
    return {};
}

// The order matters: without a delivered result there is no status to speak of, and the
// calibrator's own message is preferred over the bare status number.
juce::String describe (const DetectionOutcome& outcome)
{
    if (! outcome.delivered)
        return "no detection result: the kick file ended before the calibrator reported";
    if (outcome.message.isNotEmpty())
        return outcome.message;
    return "no stable root found (status " + juce::String (outcome.result.status) + ")";
}

// The state to start from, when --state names one; checked before any work is done.
juce::String readStartState (const RenderOptions& o, juce::MemoryBlock& chunk)
{
    // Without a state the chunk is left alone and the empty string counts as success.
    return o.state.has_value() ? readStateFile (*o.state, chunk) : juce::String();
}

// Compares only with the audio output and the report; checkPictureTarget compares the pictures
// with the saved state, so those pairs are covered there.
juce::String checkSaveStateTarget (const RenderOptions& o)
{
    if (! o.saveState.has_value())
        return {};
    // The output is wrapped in an optional to give the list one type. An output that was not named
    // is an empty File and is skipped.
    for (const auto& other : { std::optional<juce::File> (o.output), o.report })
        if (other.has_value() && *other != juce::File() && isSameFile (*o.saveState, *other))
            return "the state must not overwrite another output: " + o.saveState->getFullPathName();
    return checkOutputTarget (*o.saveState, "state file", o);
}

juce::String checkPictureTarget (const std::optional<juce::File>& picture, const std::optional<juce::File>& otherPicture,
                                 const juce::String& what, const RenderOptions& o)
{
    if (! picture.has_value())
        return {};
    for (const auto& other : { std::optional<juce::File> (o.output), o.report, o.saveState, otherPicture })
        if (other.has_value() && *other != juce::File() && isSameFile (*picture, *other))
            return "the " + what + " must not overwrite another output: " + picture->getFullPathName();
    return checkOutputTarget (*picture, what, o);
}

// The report, the saved state and the plot: never an input, never the audio output, never each other.
juce::String checkSideOutputs (const RenderOptions& o)
{
    if (o.report.has_value())
    {
        // Detection alone writes no audio, so the report is compared with the output only for a
        // render.
        if (! o.detectRoot && isSameFile (*o.report, o.output))
            return "the report must not overwrite the audio output: " + o.report->getFullPathName();
        if (auto error = checkOutputTarget (*o.report, "report", o); error.isNotEmpty())
            return error;
    }
    if (auto error = checkPictureTarget (o.plot, o.screenshot, "plot", o); error.isNotEmpty())
        return error;
    if (auto error = checkPictureTarget (o.screenshot, o.plot, "screenshot", o); error.isNotEmpty())
        return error;
    return checkSaveStateTarget (o);
}

// The parameter holds a value from 0 to 1; this converts it to the parameter's own range. An
// unknown id gives 0.
float parameterValue (ThudlanternProcessor& processor, const char* id)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    return parameter == nullptr ? 0.0f : parameter->convertFrom0to1 (parameter->getValue());
}

juce::String writePicture (const juce::File& file, const juce::Image& picture, const juce::String& what)
{
    if (auto error = Thudlantern::Tools::writePngFile (file, picture, what); error.isNotEmpty())
        return error;
    std::printf ("wrote %s\n", file.getFullPathName().toRawUTF8());
    return {};
}

juce::String plotIfAsked (const RenderOptions& o, ThudlanternProcessor& processor, const juce::AudioBuffer<float>& bass,
                          const juce::AudioBuffer<float>& output, double sampleRate, const RenderStats& stats)
{
    if (! o.plot.has_value())
        return {};
    // Holds references to the two buffers and the stats, so they must live until the picture is
    // drawn. Depth and root are read after the render and show the processor as it ended.
    const PlotInput input { bass,
                            output,
                            sampleRate,
                            o.blockSize,
                            stats,
                            parameterValue (processor, Thudlantern::ParamIds::depth),
                            processor.getRootFrequencyHz() };
    return writePicture (*o.plot, drawRenderPlot (input, o.plotScale), "plot");
}

// The window is drawn from a second pass over the same files with the window open on it, so its
// displays see every block as they would in a host.
juce::String screenshotIfAsked (const RenderOptions& o, const juce::MemoryBlock& startState)
{
    if (! o.screenshot.has_value())
        return {};
    Thudlantern::Display::PictureRequest request;
    request.bass = o.bass;
    request.kick = o.kick;
    request.scale = o.windowScale;
    // With auto root, run has already replaced this chunk with the state that detection returned,
    // so the second pass starts where the first did.
    request.startState = startState;
    for (const auto& setting : o.settings)
        request.settings.set (setting.id, setting.text);
    // Set after the other settings, the same order as in run.
    if (o.delta)
        request.settings.set (Thudlantern::ParamIds::delta, "on");
    // The window shows a detection of its own, as after the user pressed auto-detect, unless a
    // saved state brings the root and no detection was asked for.
    request.detectRoot = o.autoRoot || ! o.state.has_value();
    request.detectionMode = o.detectionMode;
    juce::String error;
    const auto picture = Thudlantern::Display::renderEditorPicture (request, error);
    if (picture.isNull())
        return error;
    return writePicture (*o.screenshot, picture, "screenshot");
}

juce::String writeReport (const juce::File& file, const juce::String& json)
{
    // Kept in a local because toRawUTF8 points into the string, which must outlive the write. The
    // length is in bytes, not characters.
    const auto text = json + "\n";
    return Thudlantern::Tools::writeOutputFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), "report");
}

juce::String saveStateIfAsked (const RenderOptions& o, const juce::MemoryBlock& state)
{
    if (! o.saveState.has_value())
        return {};
    if (auto error = writeStateFile (*o.saveState, state); error.isNotEmpty())
        return error;
    std::printf ("wrote %s\n", o.saveState->getFullPathName().toRawUTF8());
    return {};
}

// Detects the kick's root without rendering, so the bass is not loaded. Targets and state are
// checked before the kick is read.
int runDetection (const RenderOptions& o)
{
    if (auto error = checkSideOutputs (o); error.isNotEmpty())
        return fail (error);

    juce::MemoryBlock startState;
    if (auto error = readStartState (o, startState); error.isNotEmpty())
        return fail (error);
    LoadedAudio kick;
    if (auto error = loadAudio (o.kick, "kick", 2, kick); error.isNotEmpty())
        return fail (error);

    // Runs at the kick's own rate, as there is no bass rate to match here. A null pointer stands
    // for no saved state.
    const auto outcome =
        detectRoot (kick.buffer, kick.sampleRate, o.blockSize, o.state.has_value() ? &startState : nullptr, o.detectionMode);
    const auto json = juce::JSON::toString (outcomeToJson (outcome));
    std::printf ("%s\n%s\n", describe (outcome).toRawUTF8(), json.toRawUTF8());
    if (o.report.has_value())
        if (auto error = writeReport (*o.report, json); error.isNotEmpty())
            return fail (error);
    if (auto error = saveStateIfAsked (o, outcome.state); error.isNotEmpty())
        return fail (error);
    // The exit code tells whether the calibrator reported, not whether it found a root; a
    // delivered "no stable root" still returns 0. Report and state are written in either case.
    return outcome.delivered ? 0 : 1;
}

// Checks arguments and targets before loading audio, so a bad path does not cost a render. The
// audio is written before the report, pictures and state; if one of those fails, the files already
// written stay.
int run (const juce::StringArray& args)
{
    const auto command = renderCommandLine().parse (args);
    // A set exit code means the command line has already dealt with the call, as for help or
    // version.
    if (command.exitCode.has_value())
        return *command.exitCode;
    const auto parsed = interpretRenderArguments (command.parsed);
    if (parsed.error.isNotEmpty())
        return renderCommandLine().usageError (parsed.error);
    const auto& o = parsed.options;

    // Branches off before the output checks, since detection has no audio output to check.
    if (o.detectRoot)
        return runDetection (o);

    if (! canWriteFormat (o.output))
        return fail ("output format not supported (use .wav, .aiff, .flac or .ogg): " + o.output.getFullPathName());
    if (auto error = checkOutputTarget (o.output, "output", o); error.isNotEmpty())
        return fail (error);
    if (auto error = checkSideOutputs (o); error.isNotEmpty())
        return fail (error);

    juce::MemoryBlock startState;
    if (auto error = readStartState (o, startState); error.isNotEmpty())
        return fail (error);
    LoadedAudio bass, kick;
    if (auto error = loadAudio (o.bass, "bass", 2, bass); error.isNotEmpty())
        return fail (error);
    if (auto error = loadAudio (o.kick, "kick", 2, kick); error.isNotEmpty())
        return fail (error);

    // Everything after this runs at the bass rate. Only the buffer is replaced: `kick.sampleRate`
    // keeps the old value, so later code must use `bass.sampleRate`.
    if (kick.sampleRate != bass.sampleRate)
    {
        std::fprintf (stderr, "thudlantern-render: resampling the kick from %g Hz to the bass rate of %g Hz\n", kick.sampleRate,
                      bass.sampleRate);
        kick.buffer = resample (kick.buffer, kick.sampleRate, bass.sampleRate);
    }

    // The render starts where the state (and a detection run from it) left the plug-in.
    ThudlanternProcessor processor;
    // Detection starts from the saved state if there is one, and its resulting state takes that
    // one's place. An undelivered result is printed and the render goes on.
    if (o.autoRoot)
    {
        const auto outcome =
            detectRoot (kick.buffer, bass.sampleRate, o.blockSize, o.state.has_value() ? &startState : nullptr, o.detectionMode);
        std::printf ("%s\n", describe (outcome).toRawUTF8());
        startState = outcome.state;
    }
    // With neither a saved state nor a detection the chunk is empty, and the processor keeps its
    // defaults.
    if (o.state.has_value() || o.autoRoot)
        processor.setStateInformation (startState.getData(), (int) startState.getSize());
    // Mode and settings follow the state because loading it afterwards could replace them; this
    // way the command line has the last word.
    if (o.detectionMode.has_value())
        selectDetectionMode (processor, *o.detectionMode);
    if (auto error = applyParameterTexts (processor, o.settings); error.isNotEmpty())
        return fail (error);
    // Applied last, so it also wins over a delta text among the settings.
    if (o.delta)
        applyParameterText (processor, Thudlantern::ParamIds::delta, "on");

    FixedPlayHead playHead;
    // An empty value, not a default number, stands for a host that gives no tempo.
    playHead.bpm = o.hostGivesTempo ? std::optional<double> (o.tempoBpm) : std::nullopt;
    playHead.playing = o.playing;

    ProgressBar bar (stderr);
    RenderStats stats;
    // The callback refers to `bar`, which therefore has to outlive this call. When stderr is not a
    // console an empty function is passed and no bar is drawn.
    const auto output = renderOffline (processor, bass.buffer, kick.buffer, bass.sampleRate, o.blockSize, playHead, stats,
                                       isConsole (stderr) ? std::function<void (double)> ([&bar] (double done) { bar.show (done); })
                                                          : nullptr);
    // Ends the bar's line before a message or an error follows it on the console.
    bar.finish();

    if (auto error = writeAudio (o.output, output, bass.sampleRate); error.isNotEmpty())
        return fail (error);

    // With delta on, the output is not treated as the carved bass, so there is no headroom to
    // compare. The report receives NaN and the printed line is left out.
    const float headroom = o.delta ? std::numeric_limits<float>::quiet_NaN() : wholeFileHeadroomDb (bass.buffer, output, kick.buffer);
    std::printf ("wrote %s (%d channel%s, %g Hz, %.2f s)\n", o.output.getFullPathName().toRawUTF8(), output.getNumChannels(),
                 output.getNumChannels() == 1 ? "" : "s", bass.sampleRate, output.getNumSamples() / bass.sampleRate);
    if (! o.delta)
        std::printf ("kick hits: %lld, headroom gained for bass + kick: %.2f dB\n", (long long) stats.kickHits, (double) headroom);

    if (o.report.has_value())
    {
        juce::StringPairArray texts;
        // Only ranged parameters carry the id used as the key here. The texts are read after the
        // render, so they show the values it ended with.
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                texts.set (ranged->getParameterID(), ranged->getCurrentValueAsText());
        const auto report = makeReport (stats, headroom, bass.sampleRate, output.getNumSamples(), texts);
        if (auto error = writeReport (*o.report, juce::JSON::toString (report)); error.isNotEmpty())
            return fail (error);
        std::printf ("wrote %s\n", o.report->getFullPathName().toRawUTF8());
    }
    if (auto error = plotIfAsked (o, processor, bass.buffer, output, bass.sampleRate, stats); error.isNotEmpty())
        return fail (error);
    // Gets the starting state, not the processor: the window's pass runs from the beginning again.
    if (auto error = screenshotIfAsked (o, startState); error.isNotEmpty())
        return fail (error);
    juce::MemoryBlock state;
    // Taken from the processor that rendered, after its run, and so not the same as `startState`.
    processor.getStateInformation (state);
    if (auto error = saveStateIfAsked (o, state); error.isNotEmpty())
        return fail (error);
    return 0;
}
} // namespace

THUDLANTERN_TOOL_MAIN (argc, argv)
{
    // Sets up JUCE's message thread, which the processor and the plug-in window rely on. It must
    // outlive all that run creates, so it stays in this outer scope.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (Thudlantern::Tools::argumentsOf (argc, argv));
}
