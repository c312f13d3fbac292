#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Quillforge
{
// A millisecond clock a widget reads for its animations and delays. Widgets default to the
// framework's high-resolution counter; tests hand in a clock they advance themselves.
using Clock = std::function<double()>;

inline Clock systemClock()
{
    return [] { return juce::Time::getMillisecondCounterHiRes(); };
}
} // namespace Quillforge
