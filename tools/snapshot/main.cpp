// thudlantern-snapshot: renders the plug-in's editor into a PNG, for the documentation.
#include "Processor/ThudlanternProcessor.h"
#include "common/CommandLine.h"
#include "common/OutputFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

// Renders the plug-in's editor off screen in one straight pass: parse the arguments, build a
// processor and its editor, snapshot the component, write the PNG. Each failure returns early with
// an exit code.
int main (int argc, char** argv)
{
    const Thudlantern::Tools::CommandLine commandLine ("thudlantern-snapshot",
                                                       "usage: thudlantern-snapshot OUT.png\n"
                                                       "  draws the plug-in window with its default settings into OUT.png",
                                                       {}, { 1, 1, "OUT.png" });
    const auto command = commandLine.parse (argc, argv);
    if (command.exitCode.has_value())
        return *command.exitCode;
    // A relative argument resolves against the working directory, while an absolute path is used
    // as it stands.
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (command.parsed.positionals[0]);

    // Declared before the processor and editor so that it is destroyed last; both need JUCE's GUI
    // and message manager alive.
    juce::ScopedJuceInitialiser_GUI juce;
    ThudlanternProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::fprintf (stderr, "thudlantern-snapshot: the processor made no editor\n");
        return 1;
    }

    // At scale 1.0 the image size equals the editor's logical size, whatever the display scaling.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    if (auto error = Thudlantern::Tools::writePngFile (target, image, "picture"); error.isNotEmpty())
        return commandLine.failure (error);
    std::printf ("wrote %s (%d x %d)\n", target.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return 0;
}
