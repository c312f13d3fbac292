#pragma once

#include "Quillforge/Kit/Style/Palette.h"
#include "Quillforge/Runtime/Timing/Clock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quillforge::SegmentStyle
{
// The click flash of one button: full for 150 ms after the click, then fading out over 220 ms.
class ClickFlash : public juce::Timer
{
public:
    explicit ClickFlash (juce::Component& ownerToRepaint, Clock clockToUse = systemClock());
    ~ClickFlash() override;

    void trigger();
    float currentLevel() const;
    void timerCallback() override;

    void setClock (Clock c) { clock = std::move (c); }

    static constexpr double holdMs = 150.0, fadeMs = 220.0;

private:
    juce::Component* owner;
    Clock clock;
    double startMs = -1.0; // time of the last click, -1 when idle
};
} // namespace Quillforge::SegmentStyle

namespace Quillforge
{
// Where a segment's rounded outline lies, in the button's own coordinates. A segment of a strip
// uses the strip's rectangle so that only the strip's outer corners are rounded.
struct SegmentShape
{
    juce::Rectangle<float> outline; // empty: the button's own bounds
    bool drawDivider = false;       // a line at the segment's right edge
    bool noOutline = false;         // the outline is drawn by someone else (the panel picture)
};

struct SegmentColours
{
    juce::Colour ink { Palette::ink }, darkText { Palette::darkText };
};

namespace SegmentStyle
{
void paintSegment (juce::Graphics&, juce::Rectangle<float> bounds, const SegmentShape&, float unit, bool on, bool hover, float flash,
                   float outlineAlpha, const SegmentColours& colours = {});
juce::Colour segmentTextColour (bool on, bool enabled, float flash, const SegmentColours& colours = {});
} // namespace SegmentStyle
} // namespace Quillforge
