/*
 * Moves max mode's on/off flag and its three return values between a state tree and MaxValues, and
 * judges whether the live parameters stand at their maxima. The arrays share one order, depth,
 * width, slope, and are matched by index, so a change of order must be made in all of them.
 */
#include "Processor/MaxValues.h"

#include "Processor/ParameterIds.h"

#include <cmath>

namespace Thudlantern
{
namespace keys = StateKeys;

namespace
{
constexpr std::array<const char*, 3> savedKeys { keys::savedDepthBeforeMax, keys::savedWidthBeforeMax, keys::savedSlopeBeforeMax };

float plainValue (const juce::RangedAudioParameter& parameter) { return parameter.convertFrom0to1 (parameter.getValue()); }
} // namespace

MaxParameters maxParameters (juce::AudioProcessorValueTreeState& tree)
{
    return { tree.getParameter (ParamIds::depth), tree.getParameter (ParamIds::width), tree.getParameter (ParamIds::slope) };
}

bool isAtMax (const MaxParameters& parameters)
{
    // The tolerance is a thousandth of each range in plain units: for a range of 0 to 100, 99.95
    // counts as maximum and 99.8 does not.
    for (const auto* parameter : parameters)
    {
        const auto& range = parameter->getNormalisableRange();
        if (std::abs (plainValue (*parameter) - range.end) > (range.end - range.start) * 0.001f)
            return false;
    }
    return true;
}

MaxValues readMaxValues (const juce::ValueTree& state, const MaxParameters& parameters)
{
    MaxValues values;
    values.enabled = (bool) state.getProperty (keys::maxEnabled, false);
    for (size_t i = 0; i < savedKeys.size(); ++i)
        values.savedBeforeMax[i] = (float) (double) state.getProperty (savedKeys[i], 0.0);

    // Without a stored flag the live parameters decide, not the tree's own entries. A stored false
    // is kept even at the maxima.
    if (! state.hasProperty (keys::maxEnabled) && isAtMax (parameters))
    {
        values.enabled = true;
        if (! state.hasProperty (keys::savedDepthBeforeMax))
            for (size_t i = 0; i < parameters.size(); ++i)
                values.savedBeforeMax[i] = parameters[i]->convertFrom0to1 (parameters[i]->getDefaultValue());
    }
    return values;
}

void writeMaxValues (juce::ValueTree& state, const MaxValues& values)
{
    state.setProperty (keys::maxEnabled, values.enabled, nullptr);
    for (size_t i = 0; i < savedKeys.size(); ++i)
        state.setProperty (savedKeys[i], (double) values.savedBeforeMax[i], nullptr);
}
} // namespace Thudlantern
