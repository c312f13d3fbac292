#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Thudlantern::Testing
{
// A mouse event on `c` as the framework would deliver it, for driving handlers directly.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, position != downAt };
}
} // namespace Thudlantern::Testing
