#pragma once

#include "Editor/Window/ResizeStandIn.h"
#include "Editor/Window/ScaleFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Thudlantern
{
// The user's drag on the window's resize corner: while it lasts a still picture of the window
// stands in for it (ResizeStandIn), and when it ends at a new width the scale file keeps the new
// scale. The window hands it the mouse events of all its children. Message thread only.
class CornerDrag : public juce::MouseListener
{
public:
    CornerDrag (juce::AudioProcessorEditor& window, const ScaleFile& scaleFile);
    ~CornerDrag() override;

    ResizeStandIn& cover() noexcept { return standIn; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool isCorner (const juce::MouseEvent&) const;

    juce::AudioProcessorEditor& window;
    const ScaleFile& scaleFile;
    ResizeStandIn standIn { window };
    int widthAtPress = 0; // 0: no press on the corner is being followed
};
} // namespace Thudlantern
