/*
 * Turns a fixed list of picture names into files on disk. writeArtSet walks the list from
 * artFileNames, has drawArt render each chosen name in memory as PNG or SVG bytes, and writes them
 * atomically. The list and drawArt's chain of names must agree, because a listed name without a
 * branch stops the run with an error.
 */
#include "ArtSet.h"

#include "Canvas.h"
#include "CapArt.h"
#include "PanelArt.h"
#include "VectorArt.h"

#include "Quillforge/Runtime/Files/AtomicFile.h"

namespace Art
{
juce::StringArray artFileNames()
{
    return { "paneel_1x.png",
             "paneel_2x.png",
             "walnut_cheek_left.png",
             "walnut_cheek_right.png",
             "thudlantern_logo.svg",
             "quillforge/kapf2_100.png",
             "quillforge/kapf2_200.png",
             "quillforge/kapf2_480.png",
             "quillforge/kapf2_960.png",
             "quillforge/toggle_cube_off.svg",
             "quillforge/toggle_cube_on.svg",
             "quillforge/logo_quillforge.svg" };
}

juce::MemoryBlock drawArt (const juce::String& name)
{
    auto png = [] (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    };
    if (name == "paneel_1x.png")
        return png (renderPanel (1));
    if (name == "paneel_2x.png")
        return png (renderPanel (2));
    if (name == "walnut_cheek_left.png")
        return png (renderCheek (false));
    if (name == "walnut_cheek_right.png")
        return png (renderCheek (true));
    // The size comes from the name itself: "quillforge/kapf2_200.png" leaves "200.png" after the
    // first underscore, which getIntValue reads as 200.
    if (name.startsWith ("quillforge/kapf2_"))
        return png (renderCap (name.fromFirstOccurrenceOf ("_", false, false).getIntValue()));
    // The byte count leaves out the terminating null, so none ends up in the SVG file.
    auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    if (name == "thudlantern_logo.svg")
        return text (productLogoSvg());
    if (name == "quillforge/toggle_cube_off.svg")
        return text (cubeIconSvg (false));
    if (name == "quillforge/toggle_cube_on.svg")
        return text (cubeIconSvg (true));
    if (name == "quillforge/logo_quillforge.svg")
        return text (makerLogoSvg());
    // An unknown name gives an empty block, which writeArtSet reports as a failed write.
    return {};
}

int writeArtSet (const juce::File& dir, const juce::String& only, bool force, juce::String& error)
{
    int written = 0;
    for (const auto& name : artFileNames())
    {
        // A case-sensitive substring match: "cheek" picks both cheeks, and a filter that matches
        // nothing returns 0 without an error.
        if (only.isNotEmpty() && ! name.contains (only))
            continue;
        const auto file = dir.getChildFile (name);
        // Checked file by file, so pictures written before a refusal stay on disk.
        if (file.exists() && ! force)
        {
            error = file.getFullPathName() + " exists (use --force to replace it)";
            return -1;
        }
        if (! file.getParentDirectory().createDirectory())
        {
            error = "cannot create " + file.getParentDirectory().getFullPathName();
            return -1;
        }
        const auto data = drawArt (name);
        if (data.isEmpty() || ! Quillforge::writeFileAtomically (file, data))
        {
            error = "cannot write " + file.getFullPathName();
            return -1;
        }
        ++written;
    }
    return written;
}
} // namespace Art
