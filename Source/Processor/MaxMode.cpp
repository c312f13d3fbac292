// Max mode: depth, width and slope pushed to their maxima and back. It also turns on by itself
// when the user drags all three to their maxima, remembering where they were before.
#include "Processor/MaxMode.h"

#include "Processor/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace Thudlantern
{
namespace id = ParamIds;
namespace keys = StateKeys;

namespace
{
bool nearEnd (const juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    return std::abs (value - range.end) <= (range.end - range.start) * 0.001f;
}
} // namespace

MaxMode::MaxMode (juce::AudioProcessorValueTreeState& t, const StateApplications& a, StateLocks& stateLocks)
    : tree (t), applications (a), locks (stateLocks)
{
    parameters = { tree.getParameter (id::depth), tree.getParameter (id::width), tree.getParameter (id::slope) };
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        followValues[i].store (currentValue (i));
        parameters[i]->addListener (this);
    }
}

MaxMode::~MaxMode()
{
    treeWriter.detach();
    valueFollow.detach();
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

float MaxMode::currentValue (size_t i) const { return parameters[i]->convertFrom0to1 (parameters[i]->getValue()); }

bool MaxMode::anyGestureActive() const
{
    return std::any_of (gestureActive.begin(), gestureActive.end(), [] (auto& g) { return g.load(); });
}

bool MaxMode::isAtMax() const
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (! nearEnd (*parameters[i], currentValue (i)))
            return false;
    return true;
}

void MaxMode::followMovedValues()
{
    if (applications.running() || anyGestureActive())
        return;
    updateFromValues (followValues[0].load(), followValues[1].load(), followValues[2].load());
}

void MaxMode::runFollowUps()
{
    valueFollow.runIfDue();
    treeWriter.runIfDue();
}

void MaxMode::writeToTree()
{
    const ScopedTreeAccess access (locks);
    writeTreeWhileLocked();
}

void MaxMode::writeTreeWhileLocked()
{
    auto& state = tree.state;
    state.setProperty (keys::maxEnabled, enabled.load(), nullptr);
    state.setProperty (keys::savedDepthBeforeMax, (double) savedBeforeMax[0].load(), nullptr);
    state.setProperty (keys::savedWidthBeforeMax, (double) savedBeforeMax[1].load(), nullptr);
    state.setProperty (keys::savedSlopeBeforeMax, (double) savedBeforeMax[2].load(), nullptr);
}

void MaxMode::syncFromTree()
{
    const ScopedTreeAccess access (locks);
    const auto& state = tree.state;
    enabled.store ((bool) state.getProperty (keys::maxEnabled, false));
    const char* savedKeys[] = { keys::savedDepthBeforeMax, keys::savedWidthBeforeMax, keys::savedSlopeBeforeMax };
    for (size_t i = 0; i < savedBeforeMax.size(); ++i)
        savedBeforeMax[i].store ((float) (double) state.getProperty (savedKeys[i], 0.0));

    // States saved before max mode was stored: all three at their maxima meant max mode was on.
    if (! state.hasProperty (keys::maxEnabled) && isAtMax())
    {
        enabled.store (true);
        if (! state.hasProperty (keys::savedDepthBeforeMax))
            for (size_t i = 0; i < savedBeforeMax.size(); ++i)
                savedBeforeMax[i].store (parameters[i]->convertFrom0to1 (parameters[i]->getDefaultValue()));
    }
}

void MaxMode::toggle()
{
    for (auto* parameter : parameters)
        parameter->beginChangeGesture();

    if (enabled.load())
    {
        enabled.store (false);
        writeToTree();
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (parameters[i]->convertTo0to1 (savedBeforeMax[i].load()));
    }
    else
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            savedBeforeMax[i].store (currentValue (i));
        enabled.store (true);
        writeToTree();
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (1.0f);
    }

    // Ending the gestures lets the history record the change, so max can be undone.
    for (auto* parameter : parameters)
        parameter->endChangeGesture();
}

void MaxMode::updateFromValues (float depth, float width, float slope)
{
    bool changed = false;
    if (isAtMax())
    {
        if (! enabled.load())
        {
            savedBeforeMax[0].store (depth);
            savedBeforeMax[1].store (width);
            savedBeforeMax[2].store (slope);
            enabled.store (true);
            changed = true;
        }
    }
    else if (enabled.load())
    {
        enabled.store (false);
        changed = true;
    }

    if (! changed)
        return;
    // This runs inside the framework's lock of the parameter whose gesture ended; a host's load
    // holds the state's locks while it sets that very parameter. Waiting for them here would
    // deadlock with it, so the write waits for the next call on the message thread instead.
    if (Quillforge::isMessageThread())
    {
        const juce::ScopedTryLock application (locks.application);
        const juce::ScopedTryLock contents (locks.contents);
        if (application.isLocked() && contents.isLocked())
        {
            writeTreeWhileLocked();
            return;
        }
    }
    treeWriter.trigger();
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
    if (! gestureActive[(size_t) i].load() && ! applications.running())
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
