#include "Editor/Window/CornerDrag.h"

namespace Thudlantern
{
CornerDrag::CornerDrag (juce::AudioProcessorEditor& w, const ScaleFile& file) : window (w), scaleFile (file) {}

CornerDrag::~CornerDrag() { standIn.stop(); }

bool CornerDrag::isCorner (const juce::MouseEvent& e) const
{
    auto* corner = window.resizableCorner.get();
    return corner != nullptr && e.eventComponent == corner;
}

void CornerDrag::mouseDown (const juce::MouseEvent& e)
{
    if (! isCorner (e))
        return;
    widthAtPress = window.getWidth();
    standIn.setCornerDragActive (true);
    if (window.isShowing() && window.getPeer() != nullptr && ! standIn.isVisible())
        standIn.captureSnapshot();
}

void CornerDrag::mouseUp (const juce::MouseEvent& e)
{
    if (isCorner (e))
    {
        // Zero means no corner press was noted, so there is no starting width to report.
        if (widthAtPress != 0)
            scaleFile.dragEnded (widthAtPress, window.getWidth());
        standIn.setCornerDragActive (false);
        if (standIn.isVisible())
            standIn.hideStandIn();
        else
            standIn.dropSnapshot();
        // hideStandIn schedules a recapture only while a drag is active; none is now.
        window.repaint();
    }
    widthAtPress = 0;
}
} // namespace Thudlantern
