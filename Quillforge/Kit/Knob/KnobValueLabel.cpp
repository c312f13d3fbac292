#include "Quillforge/Kit/Knob/KnobValueLabel.h"

#include "Quillforge/Kit/Knob/KnobLookAndFeel.h"
#include "Quillforge/Kit/Text/TypingField.h"

namespace Quillforge
{
KnobValueLabel::KnobValueLabel() = default;

juce::Rectangle<int> KnobValueLabel::fieldBounds() const
{
    const auto slot = KnobLookAndFeel::valueSlot (*this);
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
    // The label sets the text after this, so the field's font is the one it shows.
    auto* field = new TypingField (getLookAndFeel().getLabelFont (*this));
    field->setName (getName());
    return field;
}

void KnobValueLabel::editorShown (juce::TextEditor* field)
{
    // The label placed the field over its whole width; it belongs over the value.
    field->setBounds (fieldBounds());
    field->selectAll();
    juce::Label::editorShown (field);
}

void KnobValueLabel::editorAboutToBeHidden (juce::TextEditor* field)
{
    // The field still holds the keyboard here; once it is deleted nothing would, and the window's
    // keys (undo, redo) would go to the host.
    handKeyboardBack (*this);
    juce::Label::editorAboutToBeHidden (field);
}

void KnobValueLabel::textEditorFocusLost (juce::TextEditor& field) { textEditorEscapeKeyPressed (field); }

void KnobValueLabel::inputAttemptWhenModal()
{
    if (auto* field = getCurrentTextEditor())
        textEditorEscapeKeyPressed (*field);
}
} // namespace Quillforge
