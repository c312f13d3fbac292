/*
 * Styles and paints a one-line text box, and gives the keyboard back when such a box closes. paint
 * lays the background under the text, paintOverChildren adds the outline on top, and both take
 * their corner from cornerRadius so the shapes match.
 */
#include "Quillforge/Kit/Text/TypingField.h"

#include "Quillforge/Kit/Style/Palette.h"

namespace Quillforge
{
TypingField::TypingField (const juce::Font& font)
{
    setMultiLine (false);
    setFont (font);
    setJustification (juce::Justification::centred);
    setBorder ({});
    setIndents (0, 0);
    setColour (backgroundColourId, Palette::glass);
    setColour (textColourId, Palette::ink);
    setColour (highlightColourId, Palette::ink.withAlpha (0.3f));
    setColour (highlightedTextColourId, Palette::ink.brighter (0.4f));
    setColour (outlineColourId, Palette::ink.withAlpha (0.25f));
    setColour (focusedOutlineColourId, Palette::ink.withAlpha (0.35f));
    setColour (juce::CaretComponent::caretColourId, Palette::ink);
}

void TypingField::show (const juce::String& text, const juce::Font& font)
{
    setFont (font);
    setText (text, false);
    applyFontToAllText (font, true);
    selectAll();
}

// A fifth of the height, capped at 3: a box 10 high gets 2, and from 15 up it stays 3.
float TypingField::cornerRadius() const noexcept { return std::min (3.0f, 0.2f * (float) getHeight()); }

void TypingField::paint (juce::Graphics& g)
{
    // The glass: dark, rounded, a faint light along its lower lip.
    const float corner = cornerRadius();
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawHorizontalLine (getHeight() - 1, corner, (float) getWidth() - corner);
}

void TypingField::paintOverChildren (juce::Graphics& g)
{
    g.setColour (findColour (hasKeyboardFocus (true) ? focusedOutlineColourId : outlineColourId));
    // Half a pixel inwards, so the one pixel stroke lies wholly inside the bounds.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), cornerRadius(), 1.0f);
}

void handKeyboardBack (juce::Component& owner)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused != &owner && ! owner.isParentOf (focused))
        return;
    auto* peer = owner.getPeer();
    if (peer == nullptr || ! peer->isFocused())
        return;
    // The search starts at the parent, so the owner itself is not given the keyboard; if no
    // ancestor qualifies, the focus stays as it is.
    for (auto* c = owner.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getWantsKeyboardFocus() && c->isShowing())
        {
            c->grabKeyboardFocus();
            return;
        }
}
} // namespace Quillforge
