#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Thudlantern
{
// The look of the window's resize corner: three fine ridges cut into the walnut, each a faint
// line of the panel's ink with its shadow beside it, a little brighter under the mouse. Only the
// drawing changes; the corner's size and dragging stay the framework's.
class CornerGripLook : public juce::LookAndFeel_V4
{
public:
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    static constexpr float restingOpacity = 0.32f, hoverOpacity = 0.55f;
};
} // namespace Thudlantern
