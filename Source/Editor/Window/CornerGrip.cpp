/*
 * Draws the resize corner as three diagonal ridges whose spacing and length follow the corner's
 * smaller side.
 */
#include "Editor/Window/CornerGrip.h"

#include "Quillforge/Kit/Style/Palette.h"

namespace Thudlantern
{
void CornerGripLook::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const float size = (float) juce::jmin (w, h);
    const float opacity = isMouseOver || isMouseDragging ? hoverOpacity : restingOpacity;
    const float line = juce::jmax (1.0f, 0.06f * size);
    // Ridges parallel to the corner's diagonal, the shortest nearest the corner.
    for (int i = 0; i < 3; ++i)
    {
        const float inset = size * (0.25f + 0.25f * (float) i);
        // In a 20 by 20 corner the insets are 5, 10 and 15, so the first ridge runs from (15,
        // 18.5) to (18.5, 15).
        const juce::Point<float> from ((float) w - inset, (float) h - 1.5f), to ((float) w - 1.5f, (float) h - inset);
        g.setColour (juce::Colours::black.withAlpha (0.8f * opacity));
        // The shadow goes first, one line width to the right, so the ink stays on top.
        g.drawLine ({ from.translated (line, 0.0f), to.translated (line, 0.0f) }, line);
        g.setColour (Quillforge::Palette::ink.withAlpha (opacity));
        g.drawLine ({ from, to }, line);
    }
}
} // namespace Thudlantern
