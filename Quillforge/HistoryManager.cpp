/*
 * Keeps undo history as whole copies of the parameter tree, with the state now in force at the
 * back of the active undo list. The end of a gesture raises a flag and posts an async update,
 * which copies the tree and adds the copy if it differs. Undo and redo flush such an update first,
 * then move an entry between the two lists and apply the new back. A second pair of lists waits
 * for the other slot.
 */
#include "Quillforge/HistoryManager.h"

namespace Quillforge
{
namespace
{
// How the parameter tree stores each parameter: a child with these two properties.
constexpr const char* parameterIdProperty = "id";
constexpr const char* parameterValueProperty = "value";
} // namespace

HistoryManager::HistoryManager (juce::AudioProcessorValueTreeState& t, const juce::StringArray& excludedIds) : tree (&t)
{
    for (const auto& parameterId : excludedIds)
        if (auto* parameter = t.getParameter (parameterId))
            excluded.insert (parameter);

    for (auto* parameter : t.processor.getParameters())
        if (excluded.count (dynamic_cast<juce::RangedAudioParameter*> (parameter)) == 0)
            parameter->addListener (this);

    // The first entry is the floor that undo returns to and never removes.
    undoList.push_back (t.copyState());
    otherUndoList.push_back (t.copyState());
}

HistoryManager::~HistoryManager()
{
    for (auto* parameter : tree->processor.getParameters())
        parameter->removeListener (this);
    cancelPendingUpdate();
}

void HistoryManager::parameterValueChanged (int, float) {}

void HistoryManager::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Gestures that end while a stored state is being applied are not user edits and must not
    // become steps.
    if (gestureIsStarting || restoring.load())
        return;
    pending.store (true);
    triggerAsyncUpdate();
}

void HistoryManager::handleAsyncUpdate()
{
    if (! pending.exchange (false))
        return;
    auto state = tree->copyState();
    // A gesture that ends where it began adds no step and leaves redo intact.
    if (! undoList.empty() && undoList.back().isEquivalentTo (state))
        return;
    redoList.clear();
    undoList.push_back (std::move (state));
}

void HistoryManager::undo()
{
    // A gesture may have ended with its update still queued; recording it now makes it the step
    // undone. From A, B, C, undo moves C to the redo list and applies B.
    handleUpdateNowIfNeeded();
    if (undoList.size() < 2)
        return;
    redoList.push_back (std::move (undoList.back()));
    undoList.pop_back();
    applyState (undoList.back());
}

void HistoryManager::redo()
{
    handleUpdateNowIfNeeded();
    if (redoList.empty())
        return;
    undoList.push_back (std::move (redoList.back()));
    redoList.pop_back();
    applyState (undoList.back());
}

void HistoryManager::resetActiveHistory()
{
    redoList.clear();
    undoList.assign (1, tree->copyState());
}

void HistoryManager::resetInactiveHistory (const juce::ValueTree& state)
{
    otherRedoList.clear();
    otherUndoList.assign (1, state.createCopy());
}

void HistoryManager::swapWithOther()
{
    std::swap (undoList, otherUndoList);
    std::swap (redoList, otherRedoList);
}

void HistoryManager::applyState (const juce::ValueTree& state)
{
    // The earlier flag is put back rather than cleared, so a caller that set it around several
    // calls stays in restoring mode.
    const bool wasRestoring = restoring.exchange (true);
    replaceStateKeeping (*tree, state, { excluded.begin(), excluded.end() });
    restoring.store (wasRestoring);
}

void replaceStateKeeping (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& state,
                          const std::vector<juce::RangedAudioParameter*>& kept)
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> keptValues;
    for (auto* parameter : kept)
        keptValues.emplace_back (parameter, parameter->getValue());

    // The stored state stays as it is; only the copy handed to the tree carries the live values of
    // the kept parameters, so replacing the state never moves them, not even for a moment (a host
    // would be told, and record it when writing automation).
    auto copy = state.createCopy();
    for (auto& [parameter, value] : keptValues)
    {
        // The tree holds values in the parameter's own range: a normalised 0.5 on a linear range
        // of 20 to 220 is written as 120.
        auto param = copy.getChildWithProperty (parameterIdProperty, parameter->getParameterID());
        if (param.isValid())
            param.setProperty (parameterValueProperty, parameter->convertFrom0to1 (value), nullptr);
    }
    tree.replaceState (copy);

    // Catches a kept parameter that had no child in the copy, or whose value shifted in the range
    // conversion.
    for (auto& [parameter, value] : keptValues)
        if (parameter->getValue() != value)
            parameter->setValueNotifyingHost (value);
}
} // namespace Quillforge
