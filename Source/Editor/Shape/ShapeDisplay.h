#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ThudlanternProcessor;

namespace Thudlantern
{
// The carve envelope as a triangle: the left flank follows attack, the right one release (the
// synced time when release sync is on, at the tempo the audio thread last used). It shows the
// parameters from the moment it exists; the window's 20 Hz tick polls it after that, so whatever
// steps the window (a host's message loop, or a tool stepping it offline) keeps it current.
class ARShapeDisplay : public juce::Component
{
public:
    explicit ARShapeDisplay (ThudlanternProcessor& processor);

    void setScale (float s) { scale = s; }

    // One poll of the parameters (the 20 Hz timer's work); returns whether it asked for a repaint.
    bool poll();

    float attackValue() const;
    float releaseValue() const;

    void paint (juce::Graphics&) override;

private:
    float lastAttack = -1.0f, lastRelease = -1.0f;
    ThudlanternProcessor& processor;
    float scale = 1.0f;
};
} // namespace Thudlantern
