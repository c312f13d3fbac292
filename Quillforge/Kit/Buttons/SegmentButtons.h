#pragma once

#include "Quillforge/Kit/Buttons/SegmentStyle.h"

namespace Quillforge
{
// The segment-style buttons: a rounded outline in the ink colour, a filled lit segment, a faint
// hover fill and the click flash. What a click does is wired by the owner; `unit` is the owner's
// window scale and multiplies every size.

// Shows which of two slots is active as "a/b", the active letter bright.
class ABToggleButton : public juce::Button
{
public:
    ABToggleButton();
    void clicked() override;

    bool showingA = true;
    float unit = 1.0f;
    SegmentShape segment;
    SegmentColours colours;
    SegmentStyle::ClickFlash flash { *this };

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// A free-standing segment with one caption that flashes on every click.
class AutoDetectButton : public juce::Button
{
public:
    explicit AutoDetectButton (juce::String caption = "auto-detect");
    void clicked() override;

    juce::String caption;
    float unit = 1.0f;
    SegmentColours colours;
    SegmentStyle::ClickFlash flash { *this };

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// Two segments in one pill; the selected half is filled.
class SubPunchButton : public juce::Button
{
public:
    SubPunchButton (juce::String leftCaption = "sub", juce::String rightCaption = "punch");
    void clicked() override;

    bool punchSelected = false; // the right half is selected
    juce::String leftCaption, rightCaption;
    float unit = 1.0f;
    SegmentColours colours;
    SegmentStyle::ClickFlash flash { *this };

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// A caption button, either a free-standing pill (filled when lit, never flashing) or, in segment
// mode, one segment of a strip that flashes on click.
class PillButton : public juce::Button
{
public:
    PillButton (const juce::String& text, bool lit);
    void clicked() override;

    juce::String text;
    bool lit;
    float fontSize = 17.0f; // caption height in pill mode, before `unit`
    float unit = 1.0f;
    SegmentShape segment;
    bool segmentMode = false;
    SegmentColours colours;
    SegmentStyle::ClickFlash flash { *this };

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace Quillforge
