/*
 * Shows the root as a note name and turns vertical drags and typed notes into parameter edits. The
 * label keeps no copy of the root: drawing, dragging and typing each read the index back from the
 * parameter tree, and both kinds of edit write through setIndex. A drag holds one gesture open
 * from mouseDown until closeDrag, while a typed note opens and ends its own in commitText. The
 * typing box is built on a double-click and dropped by a posted call after it has been hidden.
 */
#include "Editor/Shape/RootJogLabel.h"

#include "Analysis/Root/NoteMapping.h"
#include "Editor/Shape/RootJog.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/Kit/Fonts/CoreFontCache.h"
#include "Quillforge/Kit/Text/TypingField.h"

namespace Thudlantern
{
namespace
{
// Tune is in the gesture although setIndex never writes it, because a new root makes the processor
// reset tune, and that change belongs to the same edit.
const juce::StringArray& rootGestureIds()
{
    static const juce::StringArray ids { ParamIds::root, ParamIds::oct, ParamIds::tune };
    return ids;
}
} // namespace

RootJogLabel::RootJogLabel (ThudlanternProcessor& p) : processor (p) {}

// A label destroyed in mid-drag gets no mouseUp, so the gesture is ended here. The processor must
// therefore outlive the label.
RootJogLabel::~RootJogLabel() { closeDrag(); }

int RootJogLabel::currentIndex() const
{
    auto& tree = processor.getParameterTree();
    const int root = (int) tree.getRawParameterValue (ParamIds::root)->load();
    const int oct = (int) tree.getRawParameterValue (ParamIds::oct)->load();
    return root + 12 * oct;
}

// Splits the index back into its parts: 35 gives root 11 and oct 2, which reads B3.
juce::String RootJogLabel::currentText() const { return noteText (currentIndex() % 12, currentIndex() / 12); }

void RootJogLabel::setIndex (int index)
{
    // Root first: the processor's listener then resets tune for a new note; oct alone keeps it.
    auto& tree = processor.getParameterTree();
    // Between the two writes the tree holds a mixed note: going from 11 to 12, root 0 is written
    // first and the index reads 0, until oct 1 makes it 12.
    for (const auto& [id, value] : { std::pair { ParamIds::root, index % 12 }, std::pair { ParamIds::oct, index / 12 } })
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    }
}

void RootJogLabel::mouseDown (const juce::MouseEvent&)
{
    dragStartIndex = currentIndex();
    // A second press before the release moves the start index but opens no second gesture, so one
    // endGestures still matches one beginGestures.
    if (! dragOpen)
        processor.beginGestures (rootGestureIds());
    dragOpen = true;
    repaint();
}

void RootJogLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragOpen)
        return;
    // Worked out from the whole distance since the press, not from the last move, so rounding to
    // steps does not add up over a long drag.
    const int index = Jog::dragIndex (dragStartIndex, (float) e.getDistanceFromDragStartY());
    // Moves that stay within one step send nothing to the host.
    if (index != currentIndex())
    {
        setIndex (index);
        repaint();
    }
}

void RootJogLabel::mouseUp (const juce::MouseEvent&)
{
    closeDrag();
    repaint();
}

void RootJogLabel::closeDrag()
{
    if (! dragOpen)
        return;
    dragOpen = false;
    processor.endGestures (rootGestureIds());
}

juce::Font RootJogLabel::font() const { return Quillforge::boldTextFont (26.0f * scale); }

void RootJogLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editor == nullptr)
    {
        editor = std::make_unique<Quillforge::TypingField> (font());
        editor->onReturnKey = [this] { commitText (editor->getText()); };
        editor->onEscapeKey = [this] { hideEditor(); };
        editor->onFocusLost = [this] { hideEditor(); };
        // Added hidden, so it does not appear before show has given it its text. The label's size
        // is not changing now, so resized is called by hand to give the box its bounds.
        addChildComponent (*editor);
        resized();
    }
    editor->show (currentText(), font());
    editor->setVisible (true);
    editor->toFront (true);
    editor->grabKeyboardFocus();
}

void RootJogLabel::commitText (const juce::String& text)
{
    // Text that is not a note changes nothing and opens no gesture, but the box still closes.
    if (const auto index = Jog::parseNote (text))
    {
        processor.beginGestures (rootGestureIds());
        setIndex (*index);
        processor.endGestures (rootGestureIds());
    }
    hideEditor();
}

void RootJogLabel::hideEditor()
{
    // A focus loss that arrives once the box is hidden stops here.
    if (editor == nullptr || ! editor->isVisible())
        return;
    // While the box still holds the keyboard: hidden, it would hand it to whatever the framework
    // finds first.
    Quillforge::handKeyboardBack (*this);
    editor->setVisible (false);
    repaint();
    // The box is still inside one of its own callbacks here: it goes once they have returned,
    // unless a new typing has taken it up meanwhile.
    juce::MessageManager::callAsync (
        [self = juce::Component::SafePointer<RootJogLabel> (this), retired = editor.get()]
        {
            // The pointers are compared before retired is used, so a box that is already gone is
            // never touched.
            if (self != nullptr && self->editor.get() == retired && ! retired->isVisible())
                self->editor.reset();
        });
}

void RootJogLabel::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void RootJogLabel::paint (juce::Graphics& g)
{
    if (isEditing())
        return;
    const float s = scale;
    const auto b = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xffaa9b87));
    g.setFont (font());
    g.drawText (currentText(), b.withWidth (std::max (0.0f, b.getWidth() - 20.0f * s)), juce::Justification::centredLeft, false);

    // The right-hand 20 units belong to the arrows: at scale 1 and width 120 the text gets 100 and
    // the arrows centre on x = 110. A label narrower than that leaves the text no width.
    const float c = std::min (b.getWidth(), 20.0f * s);
    const float xc = b.getRight() - c + c / 2.0f, yc = b.getCentreY();
    juce::Path arrows;
    arrows.addTriangle (xc - 4 * s, yc - 2 * s, xc + 4 * s, yc - 2 * s, xc, yc - 7 * s);
    arrows.addTriangle (xc - 4 * s, yc + 2 * s, xc + 4 * s, yc + 2 * s, xc, yc + 7 * s);
    g.setColour (juce::Colour (0xff333533));
    g.fillPath (arrows);
}
} // namespace Thudlantern
