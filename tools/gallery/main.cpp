// thudlantern-gallery: draws every widget of the kit in its states at 1x and 2x pixel density into
// one PNG, and the assembled window into another, for the README and for looking at changes.
#include "Gallery.h"
#include "common/CommandLine.h"
#include "common/OutputFiles.h"

#include <cstdio>

int main (int argc, char** argv)
{
    const Thudlantern::Tools::CommandLine commandLine ("thudlantern-gallery",
                                                       "usage: thudlantern-gallery STATES.png [WINDOW.png]\n"
                                                       "  draws every widget in its states at 1x and 2x into STATES.png, and the\n"
                                                       "  assembled window into WINDOW.png and its @2x twin",
                                                       {}, { 1, 2, "STATES.png" });
    const auto command = commandLine.parse (argc, argv);
    if (command.exitCode.has_value())
        return *command.exitCode;
    const auto& paths = command.parsed.positionals;
    // Has to exist before the first render and outlive the images made below.
    juce::ScopedJuceInitialiser_GUI juceInit;
    // Resolves the path against the working directory, writes the image and reports the result. It
    // returns false after printing the error, which the callers turn into exit code 1.
    auto write = [] (const juce::Image& image, const juce::String& path)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        if (auto error = Thudlantern::Tools::writePngFile (file, image, "picture"); error.isNotEmpty())
        {
            std::fprintf (stderr, "thudlantern-gallery: %s\n", error.toRawUTF8());
            return false;
        }
        std::printf ("wrote %s (%d x %d)\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
        return true;
    };

    // 1x on the left, 2x on the right, top-aligned.
    const auto one = Gallery::renderStates (1.0f), two = Gallery::renderStates (2.0f);
    // The states are 1336 wide at 1x and 2672 at 2x, so the sheet is 4008 wide. Its height is that
    // of the taller picture, and the space left under the 1x one keeps the fill colour.
    juce::Image sheet (juce::Image::RGB, one.getWidth() + two.getWidth(), std::max (one.getHeight(), two.getHeight()), true);
    {
        // The inner block ends the Graphics object, and with it the drawing, before the sheet is
        // written.
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff1c1714));
        g.drawImageAt (one, 0, 0);
        g.drawImageAt (two, one.getWidth(), 0);
    }
    if (! write (sheet, paths[0]))
        return 1;
    // The window is rendered only when a second path was given and the sheet has been written.
    if (paths.size() == 2)
    {
        const auto window = Gallery::renderWindow (1.0f);
        if (! write (window, paths[1]))
            return 1;
        const auto window2 = Gallery::renderWindow (2.0f);
        if (! write (window2, paths[1].upToLastOccurrenceOf (".", false, false) + "@2x.png"))
            return 1;
    }
    return 0;
}
