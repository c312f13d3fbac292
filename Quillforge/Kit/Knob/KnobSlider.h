#pragma once

#include "Quillforge/Kit/Knob/KnobLookAndFeel.h"
#include "Quillforge/Kit/Knob/KnobStyle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace Quillforge
{
// The rotary control: the framework's vertical-drag knob with its text box, where Alt-click sets
// the default inside one gesture and a double-click opens the text box for typing.
class KnobSlider : public juce::Slider
{
public:
    KnobSlider() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    // Typed text that is not a value (no number, nor a word the knob shows at an end of its range,
    // such as "off") keeps the value the knob has.
    double getValueFromText (const juce::String&) override;

    // For a knob that shows something other than its own value (a note value over milliseconds):
    // when set, typed text is handed to this instead of being read as the knob's value, and the
    // knob then shows whatever value the owner left it at.
    std::function<void (const juce::String&)> onTextTyped;
    // When set, an Alt-click calls this, inside the click's gesture, instead of setting the knob
    // to its default value.
    std::function<void()> onResetToDefault;

    juce::Label* getValueLabel() const;

    // The owner's; the look-and-feel reads it at every paint.
    KnobStyle style;
};

// Whether typed text starts with a number, after any spaces: "12", "-3.5 dB", ".5", "+1".
bool startsWithNumber (const juce::String& text);

// The text that is widest when the knob shows a value, measured over every step of the range in
// the light font; on equal widths the lower value wins.
juce::String widestValueText (double start, double end, int decimals, const juce::String& unitSuffix);

// A number for the end-of-scale numerals: two decimals at most, trailing zeros dropped.
juce::String formatNumeral (double x);

// The standard knob setup: rotary style, editable caption above, the shared look-and-feel, the
// value texts, the caption's name, and the default, widest text and numerals from the parameter
// when the tree has it.
// The knob is added to `owner` and made visible.
void configureKnob (KnobSlider& knob, juce::Component& owner, KnobLookAndFeel& lookAndFeel, juce::AudioProcessorValueTreeState& tree,
                    const juce::String& displayName, const juce::String& parameterID, const juce::String& unitSuffix, int decimals);
} // namespace Quillforge

// A knob whose clickable area is the visible disc and the middle of its caption, so clicks on its
// transparent corners reach the component behind it.
class SmallKnobSlider : public Quillforge::KnobSlider
{
public:
    bool hitTest (int x, int y) override;

    float labelHitHalfWidth = 0.0f; // caption strip half-width, set by the owner's layout pass
};
