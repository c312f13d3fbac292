/*
 * Wires the toggle's click to the processor and shows the processor's state through show(), which
 * also records it for follow() to compare.
 */
#include "Editor/Controls/MaxToggleMirror.h"

#include "Processor/ThudlanternProcessor.h"

namespace Thudlantern
{
MaxToggleMirror::MaxToggleMirror (ThudlanternProcessor& p, Quillforge::CubeToggle& maxToggle) : processor (p), toggle (maxToggle)
{
    show (processor.isMaxEnabled());
    toggle.onClick = [this]
    {
        processor.toggleMax();
        show (processor.isMaxEnabled());
    };
}

MaxToggleMirror::~MaxToggleMirror() { toggle.onClick = nullptr; }

bool MaxToggleMirror::follow()
{
    const bool on = processor.isMaxEnabled();
    if (on == shown)
        return false;
    show (on);
    return true;
}

void MaxToggleMirror::show (bool on)
{
    shown = on;
    // Silent, since a notified change would run onClick and toggle the processor again.
    toggle.setToggleState (on, juce::dontSendNotification);
}
} // namespace Thudlantern
