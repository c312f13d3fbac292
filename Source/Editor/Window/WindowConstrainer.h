#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace Thudlantern
{
// The window's resize limits and fixed aspect ratio, and, while the user drags the resize corner,
// the usable area of the display the window is on: the corner never leaves it, so the window
// cannot be dragged larger than the screen with its corner out of reach. Sizes a host asks for
// are held to the limits and the ratio only. Message thread only.
class WindowConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    // The usable area (screen coordinates) of the display showing a window at the given screen
    // bounds; empty when unknown.
    using UserAreaFor = std::function<juce::Rectangle<int> (juce::Rectangle<int> windowOnScreen)>;

    WindowConstrainer (juce::Component& window, UserAreaFor userAreaFor);

    // The corner's press and release: the display is the one the window is on at the press.
    void resizeStart() override;
    void resizeEnd() override;
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

private:
    juce::Component& window;
    UserAreaFor userAreaFor;
    // During a corner drag: the display's usable area in the space of the window's bounds.
    std::optional<juce::Rectangle<int>> dragArea;
};
} // namespace Thudlantern
