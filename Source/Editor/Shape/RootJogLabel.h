#pragma once

#include "Quillforge/Kit/Text/TypingField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ThudlanternProcessor;

namespace Thudlantern
{
// The root as a note name with octave; drag vertically in semitones or double-click and type.
// Every edit is one gesture on root, oct and tune; closing mid-drag ends it. The typing box is the
// panel's glass with the note in the label's own font, and gives the keyboard back to the window
// when it closes.
class RootJogLabel : public juce::Component
{
public:
    explicit RootJogLabel (ThudlanternProcessor& processor);
    ~RootJogLabel() override;

    void setScale (float s) { scale = s; }
    bool isDragging() const noexcept { return dragOpen; }
    bool isEditing() const noexcept { return editor != nullptr && editor->isVisible(); }
    // Whether a text box exists: only from a double-click until the typing ends (tests check it).
    bool hasTextBox() const noexcept { return editor != nullptr; }

    // The index root + 12 × oct now set, and its text.
    int currentIndex() const;
    juce::String currentText() const;

    // Typed text committed as with Return; tests use it too.
    void commitText (const juce::String& text);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setIndex (int index);
    void closeDrag();
    void hideEditor();
    juce::Font font() const;

    ThudlanternProcessor& processor;
    // Made for each typing and dropped after it: a framework text box, even hidden, keeps the
    // framework polling the mouse ten times a second and its caret blinking, in a window that
    // should not wake at all while nothing moves.
    std::unique_ptr<Quillforge::TypingField> editor;
    int dragStartIndex = 0;
    float scale = 1.0f;
    bool dragOpen = false;
};
} // namespace Thudlantern
