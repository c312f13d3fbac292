/*
 * Turns the saved scale into the window's opening size, and the width at the end of a corner drag
 * back into a saved scale.
 */
#include "Editor/Window/ScaleFile.h"

#include "Editor/Window/WindowGeometry.h"

namespace Thudlantern
{
WindowSize ScaleFile::openingSize (juce::Rectangle<int> userArea) const
{
    return windowSizeForScale (chooseStartupScale (userArea.getWidth(), userArea.getHeight(), loadSavedScale (file)));
}

void ScaleFile::dragEnded (int widthAtPress, int widthNow) const
{
    if (widthNow != widthAtPress)
        saveScale (file, Window::scaleForWidth (widthNow));
}
} // namespace Thudlantern
