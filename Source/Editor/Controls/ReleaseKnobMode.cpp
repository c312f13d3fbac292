/*
 * Switches one knob between two sets of handlers. setMode() closes the gesture open on the old
 * target, drops the attachment, installs the new handlers and reopens the gesture on the new
 * target. In sync mode a move runs from the knob's milliseconds to the nearest division, back to
 * that division's milliseconds and on to the division parameter, while typed text and the reset go
 * through setDivision(). follow() checks the mode again and re-reads the division's time, which
 * moves with the tempo.
 */
#include "Editor/Controls/ReleaseKnobMode.h"

#include "Editor/Timing/DivisionText.h"
#include "Editor/Timing/SyncDivision.h"
#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"

namespace Thudlantern
{
namespace
{
namespace id = ParamIds;

const juce::StringArray& divisionIds()
{
    static const juce::StringArray ids { id::releaseSyncDivision };
    return ids;
}
} // namespace

ReleaseKnobMode::ReleaseKnobMode (ThudlanternProcessor& p, Quillforge::KnobSlider& releaseKnob) : processor (p), knob (releaseKnob) {}

ReleaseKnobMode::~ReleaseKnobMode()
{
    if (divisionGestureOpen)
        processor.endGestures (divisionIds());
    // Destroying the attachment does not end a gesture on release, so it is ended by hand.
    if (releaseDragOpen)
        if (auto* p = processor.getParameterTree().getParameter (id::release))
            p->endChangeGesture();
    // The knob may outlive this; nothing it calls may reach here.
    knob.onValueChange = nullptr;
    knob.onDragStart = nullptr;
    knob.onDragEnd = nullptr;
    knob.onTextTyped = nullptr;
    knob.onResetToDefault = nullptr;
    knob.textFromValueFunction = nullptr;
}

void ReleaseKnobMode::showAskedMode() { setMode (processor.getReleaseSync().knobShowsDivision()); }

bool ReleaseKnobMode::follow()
{
    const auto& releaseSync = processor.getReleaseSync();
    const bool nowSync = releaseSync.knobShowsDivision();
    // Compared before setMode(), which overwrites sync.
    bool changed = nowSync != sync;
    setMode (nowSync);
    if (nowSync)
    {
        const double synced = releaseSync.knobDivisionMs();
        changed |= synced != knob.getValue();
        knob.setValue (synced, juce::dontSendNotification);
        // The name can change while the time does not: a quarter at 120 BPM and a half at 240 BPM
        // both last 500 ms, and setting an equal value would leave the old text.
        knob.updateText();
    }
    return changed;
}

void ReleaseKnobMode::setMode (bool toSync)
{
    // initialised lets the first call through, when sync is still false and may equal toSync with
    // no handlers installed yet.
    if (initialised && toSync == sync)
        return;

    auto* releaseParameter = processor.getParameterTree().getParameter (id::release);

    const bool gestureWasOpen = divisionGestureOpen || releaseDragOpen;
    if (divisionGestureOpen)
    {
        processor.endGestures (divisionIds());
        divisionGestureOpen = false;
    }
    if (releaseDragOpen)
    {
        releaseParameter->endChangeGesture();
        releaseDragOpen = false;
    }

    // An attachment left in place would go on writing the knob's moves to release.
    attachment.reset();
    if (toSync)
        installSyncHandlers();
    else
        installMillisecondHandlers();

    // A drag that was under way carries on, on the knob's new target.
    if (gestureWasOpen)
    {
        if (toSync)
        {
            processor.beginGestures (divisionIds());
            divisionGestureOpen = true;
        }
        else
        {
            // Begun by hand because the drag started before the new attachment existed; the
            // attachment ends it when the drag ends.
            releaseParameter->beginChangeGesture();
            releaseDragOpen = true;
        }
    }

    knob.updateText();
    sync = toSync;
    initialised = true;
}

void ReleaseKnobMode::installSyncHandlers()
{
    const auto range = processor.getParameterTree().getParameterRange (id::release);
    knob.setNormalisableRange ({ range.start, range.end, range.interval, range.skew });
    knob.textFromValueFunction = [this] (double v)
    {
        const double bpm = processor.getReleaseSync().knobTempo();
        return juce::String (kDivisionNames[(size_t) nearestDivision ((float) v, bpm)]);
    };
    // Silent and ahead of onValueChange, so showing the division does not write it back.
    knob.setValue (processor.getReleaseSync().knobDivisionMs(), juce::dontSendNotification);
    knob.onValueChange = [this]
    {
        const double bpm = processor.getReleaseSync().knobTempo();
        const int i = nearestDivision ((float) knob.getValue(), bpm);
        const float snapped = divisionToMs (i, bpm);
        if (! juce::approximatelyEqual (knob.getValue(), (double) snapped))
            knob.setValue (snapped, juce::dontSendNotification);
        if (auto* division = processor.getParameterTree().getParameter (id::releaseSyncDivision))
            division->setValueNotifyingHost (division->convertTo0to1 ((float) i));
    };
    knob.onDragStart = [this]
    {
        processor.beginGestures (divisionIds());
        divisionGestureOpen = true;
    };
    knob.onDragEnd = [this]
    {
        // An end without an open gesture is ignored, so the processor gets begins and ends in
        // pairs.
        if (! divisionGestureOpen)
            return;
        divisionGestureOpen = false;
        processor.endGestures (divisionIds());
    };
    // Typed text and the reset go to the division itself, not through the knob's milliseconds:
    // below 120 BPM the longer divisions lie beyond the knob's range, where the nearest division to
    // the knob's end is another one.
    knob.onTextTyped = [this] (const juce::String& text)
    {
        const auto bpm = processor.getReleaseSync().knobTempo();
        if (const auto i = divisionFromText (text, bpm))
        {
            // Runs onDragStart and, at the end of this block, onDragEnd, which open and close the
            // division's gesture around the change.
            const juce::Slider::ScopedDragNotification gesture (knob);
            setDivision (*i);
        }
    };
    knob.onResetToDefault = [this]
    {
        if (auto* division = processor.getParameterTree().getParameter (id::releaseSyncDivision))
            setDivision ((int) division->convertFrom0to1 (division->getDefaultValue()));
    };
}

void ReleaseKnobMode::installMillisecondHandlers()
{
    // The sync handlers go first: the attachment sets the knob to the parameter at once, and a
    // handler still in place would snap that value to a division and change the division.
    knob.onValueChange = nullptr;
    knob.onTextTyped = nullptr;
    knob.onResetToDefault = nullptr;
    knob.onDragStart = [this] { releaseDragOpen = true; };
    knob.onDragEnd = [this] { releaseDragOpen = false; };
    attachment = std::make_unique<SliderAttachment> (processor.getParameterTree(), id::release, knob);
    // Set after the attachment, whose constructor puts in the parameter's own text function.
    knob.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " ms"; };
}

void ReleaseKnobMode::setDivision (int index)
{
    if (auto* division = processor.getParameterTree().getParameter (id::releaseSyncDivision))
        division->setValueNotifyingHost (division->convertTo0to1 ((float) index));
    // Silent, as onValueChange would choose a division again from the time the knob can hold.
    knob.setValue (processor.getReleaseSync().divisionMs (index), juce::dontSendNotification);
}
} // namespace Thudlantern
