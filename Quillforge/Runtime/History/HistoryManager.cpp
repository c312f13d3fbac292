#include "Quillforge/Runtime/History/HistoryManager.h"

namespace Quillforge
{
namespace
{
// How the parameter tree stores each parameter: a child with these two properties.
constexpr const char* parameterIdProperty = "id";
constexpr const char* parameterValueProperty = "value";
} // namespace

HistoryManager::HistoryManager (juce::AudioProcessorValueTreeState& t, const juce::StringArray& excludedIds,
                                juce::CriticalSection& listsLock, std::function<bool()> holdOff)
    : tree (&t), lock (listsLock), holdingOff (std::move (holdOff))
{
    for (const auto& parameterId : excludedIds)
        if (auto* parameter = t.getParameter (parameterId))
        {
            excluded.insert (parameter);
            excludedList.push_back (parameter);
        }

    for (auto* parameter : t.processor.getParameters())
        if (excluded.count (dynamic_cast<juce::RangedAudioParameter*> (parameter)) == 0)
            parameter->addListener (this);

    undoList.push_back (t.copyState());
    otherUndoList.push_back (t.copyState());
}

HistoryManager::~HistoryManager()
{
    recorder.detach();
    for (auto* parameter : tree->processor.getParameters())
        parameter->removeListener (this);
}

void HistoryManager::parameterValueChanged (int, float) {}

void HistoryManager::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (gestureIsStarting || holdingOff())
        return;
    recorder.trigger();
}

void HistoryManager::recordIfDue() { recorder.runIfDue(); }

void HistoryManager::recordIfDueUnderListsLock()
{
    const juce::ScopedLock sl (lock);
    takePendingRecord();
}

void HistoryManager::record()
{
    const juce::ScopedLock sl (lock);
    recordWhileLocked();
}

void HistoryManager::recordWhileLocked()
{
    auto state = tree->copyState();
    if (! undoList.empty() && undoList.back().isEquivalentTo (state))
        return;
    redoList.clear();
    undoList.push_back (std::move (state));
    // The first entry is the state the oldest kept step started from.
    if (undoList.size() > maxSteps + 1)
        undoList.erase (undoList.begin(), undoList.end() - (std::ptrdiff_t) (maxSteps + 1));
}

juce::ValueTree HistoryManager::stepBack()
{
    const juce::ScopedLock sl (lock);
    takePendingRecord();
    if (undoList.size() < 2)
        return {};
    redoList.push_back (std::move (undoList.back()));
    undoList.pop_back();
    return undoList.back();
}

juce::ValueTree HistoryManager::stepForward()
{
    const juce::ScopedLock sl (lock);
    takePendingRecord();
    if (redoList.empty())
        return {};
    undoList.push_back (std::move (redoList.back()));
    redoList.pop_back();
    return undoList.back();
}

void HistoryManager::takePendingRecord()
{
    // A gesture a host's thread ended a moment ago is recorded before the step, here and not
    // through the recorder: the owner holds the lists' lock by now, and the recorder's own lock is
    // taken outside it everywhere else.
    if (recorder.takeIfDue())
        recordWhileLocked();
}

bool HistoryManager::canUndo() const
{
    const juce::ScopedLock sl (lock);
    return undoList.size() > 1;
}

bool HistoryManager::canRedo() const
{
    const juce::ScopedLock sl (lock);
    return ! redoList.empty();
}

size_t HistoryManager::getNumUndoEntries() const
{
    const juce::ScopedLock sl (lock);
    return undoList.size();
}

void HistoryManager::resetActiveHistory (const juce::ValueTree& state)
{
    const juce::ScopedLock sl (lock);
    redoList.clear();
    undoList.assign (1, state.createCopy());
}

void HistoryManager::resetInactiveHistory (const juce::ValueTree& state)
{
    const juce::ScopedLock sl (lock);
    otherRedoList.clear();
    otherUndoList.assign (1, state.createCopy());
}

void HistoryManager::swapWithOther()
{
    const juce::ScopedLock sl (lock);
    std::swap (undoList, otherUndoList);
    std::swap (redoList, otherRedoList);
}

juce::ValueTree keepingLiveValues (const juce::ValueTree& state, const std::vector<juce::RangedAudioParameter*>& kept)
{
    auto copy = state.createCopy();
    for (auto* parameter : kept)
    {
        auto param = copy.getChildWithProperty (parameterIdProperty, parameter->getParameterID());
        if (param.isValid())
            param.setProperty (parameterValueProperty, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
    }
    return copy;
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
    tree.replaceState (keepingLiveValues (state, kept));

    for (auto& [parameter, value] : keptValues)
        if (parameter->getValue() != value)
            parameter->setValueNotifyingHost (value);
}
} // namespace Quillforge
