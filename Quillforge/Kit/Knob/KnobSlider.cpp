/*
 * Turns clicks and typed text on a rotary knob into values, and sets such a knob up from its
 * parameter. configureKnob stores the default, the text functions and the style strings on the
 * knob; mouseDown later reads that default back. A double-click opens the label's editor, and what
 * is typed there passes through getValueFromText, which hands it to the owner's callback or checks
 * it before the framework parses it.
 */
#include "Quillforge/Kit/Knob/KnobSlider.h"

#include "Quillforge/Kit/Fonts/CoreFontCache.h"

#include <cmath>

namespace Quillforge
{
void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        // No drag starts; the attachment sees one begin/end gesture around the change, even when
        // the value is already the default.
        const ScopedDragNotification gesture (*this);
        if (onResetToDefault)
            onResetToDefault();
        else
            setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
        return;
    }
    juce::Slider::mouseDown (e);
}

void KnobSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Replaces the framework's double-click reset: typing a value is the double-click's job here.
    if (auto* label = getValueLabel())
        label->showEditor();
}

double KnobSlider::getValueFromText (const juce::String& text)
{
    // The framework reads a typed text here and sets the value it gives; the same value again
    // changes nothing.
    if (onTextTyped)
    {
        onTextTyped (text);
        return getValue();
    }
    const auto typed = text.trim();
    const auto isEndWord = [&] (double end)
    { return ! startsWithNumber (getTextFromValue (end)) && typed.equalsIgnoreCase (getTextFromValue (end).trim()); };
    if (startsWithNumber (typed) || isEndWord (getMinimum()) || isEndWord (getMaximum()))
        return juce::Slider::getValueFromText (typed);
    return getValue();
}

bool startsWithNumber (const juce::String& text)
{
    // Steps over at most one sign and one point, then asks for a digit: "-.5" passes, "- 5" and
    // "." do not.
    auto p = text.trimStart().getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return juce::CharacterFunctions::isDigit (*p);
}

juce::Label* KnobSlider::getValueLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

juce::String widestValueText (double start, double end, int decimals, const juce::String& unitSuffix)
{
    const double step = std::pow (10.0, -decimals);
    // Rounded, because the division can land just beside a whole number: 0 to 10 with one decimal
    // gives n = 100, so 101 texts are measured. Each further decimal makes the loop about ten
    // times longer.
    const long long n = std::llrint ((end - start) / step);
    const auto font = lightTextFont (100.0f);
    juce::String widest;
    float widestWidth = -1.0f;
    for (long long i = 0; i <= n; ++i)
    {
        // Has to match what configureKnob's textFromValueFunction builds, or the slot is sized for
        // a text the knob does not show.
        const auto text = juce::String (start + (double) i * step, decimals) + " " + unitSuffix;
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        const float width = glyphs.getBoundingBox (0, -1, true).getWidth();
        if (width > widestWidth)
        {
            widestWidth = width;
            widest = text;
        }
    }
    return widest;
}

juce::String formatNumeral (double x)
{
    auto text = juce::String (x, 2);
    // The point ends this loop, so zeros before it survive: "100.00" shrinks to "100." and the
    // next step leaves "100".
    while (text.contains (".") && text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text;
}

void configureKnob (KnobSlider& knob, juce::Component& owner, KnobLookAndFeel& lookAndFeel, juce::AudioProcessorValueTreeState& tree,
                    const juce::String& displayName, const juce::String& parameterID, const juce::String& unitSuffix, int decimals)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 100, 20);
    knob.setLookAndFeel (&lookAndFeel);
    knob.style.name = displayName;
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    knob.textFromValueFunction = [decimals, unitSuffix] (double v) { return juce::String (v, decimals) + " " + unitSuffix; };
    // Parsing stops at the first character that is not part of a number, so a typed unit is ignored.
    knob.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue(); };

    if (auto* parameter = tree.getParameter (parameterID))
    {
        // The parameter gives its default as a 0 to 1 position, so it is converted to the knob's
        // own units.
        knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys::altModifier);
        const auto range = parameter->getNormalisableRange();
        knob.style.widestValue = widestValueText (range.start, range.end, decimals, unitSuffix);
        knob.style.minNumeral = formatNumeral (range.start);
        knob.style.maxNumeral = formatNumeral (range.end);
    }

    knob.updateText();
    owner.addAndMakeVisible (knob);
}
} // namespace Quillforge

bool SmallKnobSlider::hitTest (int x, int y)
{
    const float w = (float) getWidth(), h = (float) getHeight(), T = (float) getTextBoxHeight();
    const float fx = (float) x, fy = (float) y;
    if (fy < T)
        return std::abs (fx - w / 2.0f) <= labelHitHalfWidth;
    // The largest disc that fits under the caption, resting on the bottom edge. At 60 by 80 with a
    // 20 high caption the radius is 30 and the centre (30, 50), so a click at (2, 22), about 39.6
    // away, misses.
    const float r = std::min (h - T, w) / 2.0f;
    return std::hypot (fx - w / 2.0f, fy - (h - r)) <= r;
}
