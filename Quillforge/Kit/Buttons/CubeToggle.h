#pragma once

#include "Quillforge/Kit/Style/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quillforge
{
// A toggle drawn as an isometric cube with a caption under it. Switching on (by a click, by the
// host or on restore) spins the gold swirl two turns over 500 ms at the next paint; switching off
// stops the spin at once.
class CubeToggle : public juce::ToggleButton, public juce::Timer
{
public:
    CubeToggle (const juce::String& caption, float iconHeightFraction, float iconWidthFraction);
    ~CubeToggle() override;

    void timerCallback() override;

    bool isSpinning() const { return spinning; }
    float getSpinAngle() const { return spinAngle; }
    juce::Rectangle<float> iconBox() const;

    juce::String caption;
    float iconHeightFraction, iconWidthFraction;
    bool spinOnSwitchOn = true, showOnIcon = true;
    juce::Colour ink { Palette::ink }, gold { Palette::gold };

    static constexpr double spinMs = 500.0, tickMs = 1000.0 / 60.0;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    std::unique_ptr<juce::Drawable> offIcon, onIcon;
    juce::Path glyph;
    bool spinning = false, lastState = false;
    float spinAngle = 0.0f;
    double spinElapsedMs = 0.0;
};
} // namespace Quillforge
