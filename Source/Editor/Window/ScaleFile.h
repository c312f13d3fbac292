#pragma once

#include "Editor/Window/UiSettings.h"

#include <juce_graphics/juce_graphics.h>

namespace Thudlantern
{
// The window's scale as the user leaves it, in the settings file every instance shares: the window
// opens at the scale kept there (fitted to the display), and only the user's own corner drag
// keeps a new one; sizes a host sets are never kept. Message thread only.
class ScaleFile
{
public:
    explicit ScaleFile (juce::File settingsFile) : file (std::move (settingsFile)) {}

    const juce::File& getFile() const noexcept { return file; }

    // The window's size when it opens on a display whose usable area is `userArea` (empty: no
    // display).
    WindowSize openingSize (juce::Rectangle<int> userArea) const;

    // A corner drag from one window width to another: a drag that ends where it began writes
    // nothing.
    void dragEnded (int widthAtPress, int widthNow) const;

private:
    juce::File file;
};
} // namespace Thudlantern
