// Max mode: depth, width and slope pushed to their maxima and back. It also turns on by itself
// when the user drags all three to their maxima, remembering where they were before.
#include "Processor/MaxMode.h"

#include "Processor/SavedState.h"

#include <algorithm>

namespace Thudlantern
{
MaxMode::MaxMode (juce::AudioProcessorValueTreeState& tree, SavedState& s) : state (s), parameters (maxParameters (tree))
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        followValues[i].store (currentValue (i));
        parameters[i]->addListener (this);
    }
}

MaxMode::~MaxMode()
{
    valueFollow.detach();
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

bool MaxMode::isEnabled() const noexcept { return state.maxValues().enabled; }

float MaxMode::currentValue (size_t i) const { return parameters[i]->convertFrom0to1 (parameters[i]->getValue()); }

bool MaxMode::anyGestureActive() const
{
    return std::any_of (gestureActive.begin(), gestureActive.end(), [] (auto& g) { return g.load(); });
}

void MaxMode::followMovedValues()
{
    if (state.applications().running() || anyGestureActive())
        return;
    updateFromValues (followValues[0].load(), followValues[1].load(), followValues[2].load());
}

void MaxMode::runFollowUps() { valueFollow.runIfDue(); }

void MaxMode::toggle()
{
    for (auto* parameter : parameters)
        parameter->beginChangeGesture();

    auto values = state.maxValues();
    if (values.enabled)
    {
        values.enabled = false;
        state.setMaxValues (values);
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (parameters[i]->convertTo0to1 (values.savedBeforeMax[i]));
    }
    else
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            values.savedBeforeMax[i] = currentValue (i);
        values.enabled = true;
        state.setMaxValues (values);
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (1.0f);
    }

    // Ending the gestures lets the history record the change, so max can be undone.
    for (auto* parameter : parameters)
        parameter->endChangeGesture();
}

void MaxMode::updateFromValues (float depth, float width, float slope)
{
    auto values = state.maxValues();
    if (isAtMax (parameters))
    {
        if (values.enabled)
            return;
        values = { true, { depth, width, slope } };
    }
    else if (values.enabled)
        values.enabled = false;
    else
        return;
    state.setMaxValues (values);
}

int MaxMode::indexOf (int parameterIndex) const
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getParameterIndex() == parameterIndex)
            return (int) i;
    return -1;
}

void MaxMode::parameterValueChanged (int parameterIndex, float normalisedValue)
{
    const int i = indexOf (parameterIndex);
    if (i < 0)
        return;
    // The maxima themselves are never remembered: they are what max mode returns from.
    if (normalisedValue < 0.999f)
        followValues[(size_t) i].store (parameters[(size_t) i]->convertFrom0to1 (normalisedValue));
    if (! gestureActive[(size_t) i].load() && ! state.applications().running())
        valueFollow.trigger();
}

void MaxMode::parameterGestureChanged (int parameterIndex, bool starting)
{
    const int i = indexOf (parameterIndex);
    if (i < 0)
        return;
    const auto index = (size_t) i;
    gestureActive[index].store (starting);
    if (starting)
    {
        followValues[index].store (currentValue (index));
        return;
    }
    // Follow values rather than the current ones for the other two knobs: those already at their
    // maxima must be remembered at where they were before, or toggling max off could not leave it.
    updateFromValues (followValues[0].load(), followValues[1].load(), followValues[2].load());
}
} // namespace Thudlantern
