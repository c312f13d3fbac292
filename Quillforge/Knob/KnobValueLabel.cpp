/*
 * Puts a typing field over the value part of a knob's caption and decides when typed text is
 * dropped. Opening the editor creates the field, then editorShown() moves it onto fieldBounds(),
 * and resized() keeps it there. Losing focus and clicking elsewhere both end in the Escape
 * handler.
 */
#include "Quillforge/Knob/KnobValueLabel.h"

#include "Quillforge/Knob/KnobLookAndFeel.h"
#include "Quillforge/Style/Palette.h"

namespace Quillforge
{
KnobValueLabel::KnobValueLabel() = default;

juce::Rectangle<int> KnobValueLabel::fieldBounds() const
{
    const auto slot = KnobLookAndFeel::valueSlot (*this);
    // A 20 high label gives 2 pixels of air on each side, so a 50 wide slot becomes a 54 wide
    // field before rounding outwards and clipping.
    const float air = 0.1f * (float) getHeight();
    return slot.withSizeKeepingCentre (slot.getWidth() + 2.0f * air, (float) getHeight())
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

void KnobValueLabel::resized()
{
    if (auto* field = getCurrentTextEditor())
        field->setBounds (fieldBounds());
}

juce::TextEditor* KnobValueLabel::createEditorComponent()
{
    // The label takes ownership of the returned field.
    auto* field = new juce::TextEditor (getName());
    field->setFont (getLookAndFeel().getLabelFont (*this));
    field->setJustification (juce::Justification::centred);
    // The editor's default border and indents would push the text off the slot's centre.
    field->setBorder ({});
    field->setIndents (0, 0);
    field->setColour (juce::TextEditor::backgroundColourId, Palette::glass);
    field->setColour (juce::TextEditor::textColourId, Palette::ink);
    field->setColour (juce::TextEditor::highlightColourId, Palette::ink.withAlpha (0.3f));
    field->setColour (juce::TextEditor::highlightedTextColourId, Palette::ink.brighter (0.4f));
    field->setColour (juce::TextEditor::outlineColourId, Palette::ink.withAlpha (0.25f));
    field->setColour (juce::TextEditor::focusedOutlineColourId, Palette::ink.withAlpha (0.35f));
    field->setColour (juce::CaretComponent::caretColourId, Palette::ink);
    return field;
}

void KnobValueLabel::editorShown (juce::TextEditor* field)
{
    // The label placed the field over its whole width; it belongs over the value.
    field->setBounds (fieldBounds());
    field->selectAll();
    juce::Label::editorShown (field);
}

void KnobValueLabel::textEditorFocusLost (juce::TextEditor& field) { textEditorEscapeKeyPressed (field); }

// The label is modal while its editor is open, so outside clicks arrive here; the base class would
// by default apply the text.
void KnobValueLabel::inputAttemptWhenModal()
{
    if (auto* field = getCurrentTextEditor())
        textEditorEscapeKeyPressed (*field);
}
} // namespace Quillforge
