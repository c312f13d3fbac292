#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quillforge
{
// A knob's value text, which the user can type into. The typing field sits over the value's slot
// in the caption row, in the caption's light font and ink on the panel's dark glass, with the
// current value selected. Return applies what was typed; Escape, a click elsewhere and any other
// loss of focus leave the value as it was. However it ends, the keyboard goes back to the window.
class KnobValueLabel : public juce::Label
{
public:
    KnobValueLabel();

    void resized() override;
    // A click elsewhere in the window while typing, and the field losing the keyboard focus.
    void inputAttemptWhenModal() override;
    void textEditorFocusLost (juce::TextEditor&) override;
    // Nothing: the framework's label applies the typed text when a change reaches it after the
    // field lost the keyboard (keys typed just before the user switched away), which would break
    // the rule that only Return applies.
    void textEditorTextChanged (juce::TextEditor&) override {}

    // The field's bounds in the label: the value slot, widened for a caret and a little air, never
    // outside the label.
    juce::Rectangle<int> fieldBounds() const;

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;
};
} // namespace Quillforge
