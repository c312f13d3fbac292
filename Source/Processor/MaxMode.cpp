// Max mode: depth, width and slope pushed to their maxima and back. It also turns on by itself
// when the user drags all three to their maxima, remembering where they were before.
#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"

#include <algorithm>
#include <cmath>

namespace id = Thudlantern::ParamIds;
namespace keys = Thudlantern::StateKeys;

namespace
{
bool nearEnd (const juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    return std::abs (value - range.end) <= (range.end - range.start) * 0.001f;
}
} // namespace

void ThudlanternProcessor::initialiseMaxMode()
{
    maxParameters = { parameters.getParameter (id::depth), parameters.getParameter (id::width),
                      parameters.getParameter (id::slope) };
    for (size_t i = 0; i < maxParameters.size(); ++i)
    {
        followValues[i].store (maxParameters[i]->convertFrom0to1 (maxParameters[i]->getValue()));
        maxParameters[i]->addListener (&maxFollower);
    }
    maxTreeWriter.handler = [this] { writeMaxStateToTree(); };
    maxValueFollow.handler = [this] {
        if (restoringState.load() || anyMaxGestureActive())
            return;
        updateMaxFromValues (followValues[0].load(), followValues[1].load(), followValues[2].load());
    };
}

void ThudlanternProcessor::shutDownMaxMode()
{
    for (auto* parameter : maxParameters)
        parameter->removeListener (&maxFollower);
    maxTreeWriter.cancelPendingUpdate();
    maxValueFollow.cancelPendingUpdate();
}

float ThudlanternProcessor::currentValue (size_t i) const
{
    return maxParameters[i]->convertFrom0to1 (maxParameters[i]->getValue());
}

bool ThudlanternProcessor::anyMaxGestureActive() const
{
    return std::any_of (maxGestureActive.begin(), maxGestureActive.end(), [] (auto& g) { return g.load(); });
}

bool ThudlanternProcessor::isAtMax() const
{
    for (size_t i = 0; i < maxParameters.size(); ++i)
        if (! nearEnd (*maxParameters[i], currentValue (i)))
            return false;
    return true;
}

void ThudlanternProcessor::writeMaxStateToTree()
{
    auto& state = parameters.state;
    state.setProperty (keys::maxEnabled, maxEnabled.load(), nullptr);
    state.setProperty (keys::savedDepthBeforeMax, (double) savedBeforeMax[0].load(), nullptr);
    state.setProperty (keys::savedWidthBeforeMax, (double) savedBeforeMax[1].load(), nullptr);
    state.setProperty (keys::savedSlopeBeforeMax, (double) savedBeforeMax[2].load(), nullptr);
}

void ThudlanternProcessor::syncMaxStateFromTree()
{
    const auto& state = parameters.state;
    maxEnabled.store ((bool) state.getProperty (keys::maxEnabled, false));
    const char* savedKeys[] = { keys::savedDepthBeforeMax, keys::savedWidthBeforeMax, keys::savedSlopeBeforeMax };
    for (size_t i = 0; i < savedBeforeMax.size(); ++i)
        savedBeforeMax[i].store ((float) (double) state.getProperty (savedKeys[i], 0.0));

    // States saved before max mode was stored: all three at their maxima meant max mode was on.
    if (! state.hasProperty (keys::maxEnabled) && isAtMax())
    {
        maxEnabled.store (true);
        if (! state.hasProperty (keys::savedDepthBeforeMax))
            for (size_t i = 0; i < savedBeforeMax.size(); ++i)
                savedBeforeMax[i].store (maxParameters[i]->convertFrom0to1 (maxParameters[i]->getDefaultValue()));
    }
}

void ThudlanternProcessor::toggleMax()
{
    for (auto* parameter : maxParameters)
        parameter->beginChangeGesture();

    if (maxEnabled.load())
    {
        maxEnabled.store (false);
        writeMaxStateToTree();
        for (size_t i = 0; i < maxParameters.size(); ++i)
            maxParameters[i]->setValueNotifyingHost (maxParameters[i]->convertTo0to1 (savedBeforeMax[i].load()));
    }
    else
    {
        for (size_t i = 0; i < maxParameters.size(); ++i)
            savedBeforeMax[i].store (currentValue (i));
        maxEnabled.store (true);
        writeMaxStateToTree();
        for (auto* parameter : maxParameters)
            parameter->setValueNotifyingHost (1.0f);
    }

    // Ending the gestures lets the history record the change, so max can be undone.
    for (auto* parameter : maxParameters)
        parameter->endChangeGesture();
}

void ThudlanternProcessor::updateMaxFromValues (float depth, float width, float slope)
{
    bool changed = false;
    if (isAtMax())
    {
        if (! maxEnabled.load())
        {
            savedBeforeMax[0].store (depth);
            savedBeforeMax[1].store (width);
            savedBeforeMax[2].store (slope);
            maxEnabled.store (true);
            changed = true;
        }
    }
    else if (maxEnabled.load())
    {
        maxEnabled.store (false);
        changed = true;
    }

    if (! changed)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        writeMaxStateToTree();
    else
        maxTreeWriter.triggerAsyncUpdate();
}

int ThudlanternProcessor::maxIndexOf (int parameterIndex) const
{
    for (size_t i = 0; i < maxParameters.size(); ++i)
        if (maxParameters[i]->getParameterIndex() == parameterIndex)
            return (int) i;
    return -1;
}

void ThudlanternProcessor::MaxFollower::parameterValueChanged (int parameterIndex, float normalisedValue)
{
    const int i = owner.maxIndexOf (parameterIndex);
    if (i < 0)
        return;
    // The maxima themselves are never remembered: they are what max mode returns from.
    if (normalisedValue < 0.999f)
        owner.followValues[(size_t) i].store (owner.maxParameters[(size_t) i]->convertFrom0to1 (normalisedValue));
    if (! owner.maxGestureActive[(size_t) i].load() && ! owner.restoringState.load())
        owner.maxValueFollow.triggerAsyncUpdate();
}

void ThudlanternProcessor::MaxFollower::parameterGestureChanged (int parameterIndex, bool starting)
{
    const int i = owner.maxIndexOf (parameterIndex);
    if (i < 0)
        return;
    const auto index = (size_t) i;
    owner.maxGestureActive[index].store (starting);
    if (starting)
    {
        owner.followValues[index].store (owner.currentValue (index));
        return;
    }
    // Follow values rather than the current ones for the other two knobs: those already at their
    // maxima must be remembered at where they were before, or toggling max off could not leave it.
    owner.updateMaxFromValues (owner.followValues[0].load(), owner.followValues[1].load(), owner.followValues[2].load());
}
