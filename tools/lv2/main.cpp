// thudlantern-lv2-describe: corrects the LV2 description JUCE generates for the bundle, after the
// build has generated it. The scale points get the parameters' real values and the sidechain
// ports are marked as such, so that hosts show the right texts and route the kick as a sidechain;
// the rest is brought within the LV2 schema, so the LV2 validator finds nothing to report.
#include "Lv2Description.h"
#include "Processor/ThudlanternProcessor.h"
#include "common/CommandLine.h"
#include "common/OutputFiles.h"
#include "common/ToolMain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <functional>

namespace
{
// The same parameters JUCE's generator writes scale points for.
Thudlantern::Lv2::Corrections correctionsFor (juce::AudioProcessor& processor)
{
    Thudlantern::Lv2::Corrections corrections;
    for (auto* parameter : processor.getParameters())
    {
        const auto steps = parameter->getNumSteps();
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr || ! parameter->isDiscrete() || steps < 2 || steps >= 1000)
            continue;
        Thudlantern::Lv2::ScalePoints points { withId->paramID.toStdString(), {} };
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        for (int i = 0; i < steps; ++i)
        {
            const auto normalised = (float) i / (float) (steps - 1);
            points.values.push_back (ranged != nullptr ? ranged->convertFrom0to1 (normalised) : normalised);
        }
        corrections.parameters.push_back (std::move (points));
    }
    // JUCE names the input groups input_group_1, input_group_2, ... by bus; every input bus after
    // the main one is a sidechain.
    corrections.mainInputGroup = "input_group_1";
    for (int bus = 1; bus < processor.getBusCount (true); ++bus)
        corrections.sidechainGroups.push_back ("input_group_" + std::to_string (bus + 1));
    return corrections;
}

// Reads one of the bundle's description files, corrects it and replaces it whole or not at all.
// Prints one plain line and returns false when it cannot.
bool correctFile (const juce::File& file, const std::function<Thudlantern::Lv2::Outcome (const std::string&)>& correct)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
    {
        std::fprintf (stderr, "thudlantern-lv2-describe: cannot read %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    const auto outcome = correct (bytes.toString().toStdString());
    if (! outcome.ok)
    {
        std::fprintf (stderr, "thudlantern-lv2-describe: %s: %s\n", file.getFullPathName().toRawUTF8(), outcome.error.c_str());
        return false;
    }
    if (auto error = Thudlantern::Tools::writeOutputFile (file, outcome.text.data(), outcome.text.size(), "description");
        error.isNotEmpty())
    {
        std::fprintf (stderr, "thudlantern-lv2-describe: %s\n", error.toRawUTF8());
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const Thudlantern::Tools::CommandLine commandLine (
        "thudlantern-lv2-describe",
        "usage: thudlantern-lv2-describe BUNDLE.lv2 MAINTAINER_EMAIL [CLASS]...\n"
        "  corrects the bundle's generated description in place: scale points, sidechain ports, the LV2 schema,\n"
        "  and the plug-in's LV2 classes (such as lv2:EQPlugin) besides lv2:Plugin",
        {}, { 2, 10, "BUNDLE.lv2 MAINTAINER_EMAIL" });
    const auto command = commandLine.parse (Thudlantern::Tools::argumentsOf (argc, argv));
    if (command.exitCode.has_value())
        return *command.exitCode;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (command.parsed.positionals[0]);

    juce::ScopedJuceInitialiser_GUI juce;
    ThudlanternProcessor processor;
    namespace lv2 = Thudlantern::Lv2;
    auto corrections = correctionsFor (processor);
    corrections.maintainerEmail = command.parsed.positionals[1].toStdString();
    for (int i = 2; i < command.parsed.positionals.size(); ++i)
        corrections.pluginClasses.push_back (command.parsed.positionals[i].toStdString());
    const auto programKey = juce::String (JucePlugin_LV2URI ":Program").toStdString();
    if (! correctFile (bundle.getChildFile ("dsp.ttl"), [&] (const std::string& text) { return lv2::correctDspTtl (text, corrections); }) ||
        ! correctFile (bundle.getChildFile ("manifest.ttl"),
                       [&] (const std::string& text) { return lv2::correctManifestTtl (text, programKey); }))
        return 1;
    // JUCE writes a UI description only for a plug-in with a window.
    if (processor.hasEditor() && ! correctFile (bundle.getChildFile ("ui.ttl"), lv2::correctUiTtl))
        return 1;
    return 0;
}
