// thudlantern-lv2-describe: corrects the LV2 description JUCE generates for the bundle, after the
// build has generated it. The scale points get the parameters' real values and the sidechain
// ports are marked as such, so that hosts show the right texts and route the kick as a sidechain.
#include "Lv2Description.h"
#include "Processor/ThudlanternProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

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
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: thudlantern-lv2-describe BUNDLE.lv2\n");
        return 1;
    }
    const auto description =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])).getChildFile ("dsp.ttl");
    if (! description.existsAsFile())
    {
        std::fprintf (stderr, "thudlantern-lv2-describe: cannot read %s\n", description.getFullPathName().toRawUTF8());
        return 1;
    }
    juce::MemoryBlock bytes;
    if (! description.loadFileAsData (bytes))
    {
        std::fprintf (stderr, "thudlantern-lv2-describe: cannot read %s\n", description.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ThudlanternProcessor processor;
    const auto outcome = Thudlantern::Lv2::correctDspTtl (bytes.toString().toStdString(), correctionsFor (processor));
    if (! outcome.ok)
    {
        std::fprintf (stderr, "thudlantern-lv2-describe: %s: %s\n", description.getFullPathName().toRawUTF8(), outcome.error.c_str());
        return 1;
    }

    // The generated file is replaced whole or not at all.
    juce::TemporaryFile replacement (description);
    if (! replacement.getFile().replaceWithData (outcome.text.data(), outcome.text.size()) ||
        ! replacement.overwriteTargetFileWithTemporary())
    {
        std::fprintf (stderr, "thudlantern-lv2-describe: cannot write %s\n", description.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
