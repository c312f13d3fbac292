#include "Processor/RootEdits.h"

#include "Processor/DetectionPositions.h"
#include "Processor/ParameterIds.h"

namespace Thudlantern
{
namespace id = ParamIds;
namespace keys = StateKeys;

RootEdits::RootEdits (juce::AudioProcessorValueTreeState& tree, DetectionPositions& p, const StateApplications& a)
    : tune (*tree.getParameter (id::tune)), positions (p), applications (a)
{
}

RootEdits::~RootEdits() { detach(); }

void RootEdits::resetTuneToZero() { tune.setValueNotifyingHost (tune.convertTo0to1 (0.0f)); }

bool RootEdits::tuneResetPending() const noexcept
{
    const auto queuedFor = tuneResetFor.load();
    return queuedFor != 0 && queuedFor == applications.current() + 1;
}

void RootEdits::changed (const juce::String& parameterId)
{
    // A root the user or the host moved is no longer the detection's, window or no window.
    positions.rootEditedByHand();

    const bool isRoot = parameterId == id::root;
    if (parameterId == id::tune)
        tuneResetFor.store (0);

    // One read tells both whether a state is being applied (odd) and which count a queued reset is
    // tagged with: an application that starts after this read moves the count on and voids it.
    const auto seen = applications.current();
    const bool applying = (seen & 1u) != 0;
    const bool resetsTune = isRoot && ! applying && positions.rootSetter() == DetectionPositions::RootSetter::user;

    if (Quillforge::isMessageThread())
    {
        if (resetsTune)
            resetTuneToZero();
        if (applications.running() || positions.rootSetter() == DetectionPositions::RootSetter::clearing)
            return;
        // The framework holds this parameter's listener lock here, which a host's load or save on
        // another thread may be waiting for while it holds the saved state's locks: while those
        // are busy, the follow-up stores the position after them.
        if (! positions.tryStoreCurrentAsPosition())
            followUp.trigger();
        return;
    }

    if (resetsTune)
        tuneResetFor.store (seen + 1);
    // Host automation arrives here on the audio thread: only atomics, the message thread does the rest.
    followUp.trigger();
}

void RootEdits::follow()
{
    if (tuneResetPending())
        resetTuneToZero();
    tuneResetFor.store (0);
    if (! applications.running())
        positions.storeCurrentAsPosition();
}

void RootEdits::amendSaved (juce::XmlElement& live) const
{
    // Saved from another thread, the reset may still be queued; the state must hold what plays.
    if (tuneResetPending())
        if (auto* entry = live.getChildByAttribute (keys::parameterIdProperty, id::tune))
            entry->setAttribute (keys::parameterValue, 0.0);
}
} // namespace Thudlantern
