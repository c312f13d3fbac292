#include "Processor/ParameterTreeFlush.h"

namespace Thudlantern
{
// A C-style cast may name a base class the tree keeps private.
ParameterTreeFlush::ParameterTreeFlush (juce::AudioProcessorValueTreeState& tree) : treeTimer ((juce::Timer&) tree)
{
    treeTimer.stopTimer();
}

void ParameterTreeFlush::flush()
{
    // The tree's callback copies what changed and starts its timer again; stopped again at once,
    // on this thread, it never comes due.
    treeTimer.timerCallback();
    treeTimer.stopTimer();
}
} // namespace Thudlantern
