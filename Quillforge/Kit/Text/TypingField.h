#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quillforge
{
// A one-line typing box set into the panel like a small piece of its dark display glass: the
// owner's font in the panel's ink, centred, a faint ink outline and caret, the selection a veil of
// ink instead of the framework's blue. It draws itself, so it looks the same under any
// look-and-feel.
class TypingField : public juce::TextEditor
{
public:
    explicit TypingField (const juce::Font& font);

    // Shows `text` in `font`, all of it selected, ready to be typed over. The framework styles
    // only text added after a font is set, so the font is applied to the text already there too.
    void show (const juce::String& text, const juce::Font& font);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    float cornerRadius() const noexcept;
};

// Once a typing box that `owner` showed has closed or is closing: the keyboard goes back to the
// nearest of the owner's ancestors that takes it (the window), so its shortcuts work at once and
// no key leaks on to the host. Only while the keyboard is still the box's or nobody's, and only
// while the window itself has the keyboard: a box that closed because the user went to another
// field or another application leaves the keyboard where the user put it.
void handKeyboardBack (juce::Component& owner);
} // namespace Quillforge
