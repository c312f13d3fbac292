#include "Editor/Shape/RootJogLabel.h"

#include "Analysis/Root/NoteMapping.h"
#include "Editor/Shape/RootJog.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/Fonts/CoreFontCache.h"

namespace Thudlantern
{
namespace
{
const juce::StringArray& rootGestureIds()
{
    static const juce::StringArray ids { ParamIds::root, ParamIds::oct, ParamIds::tune };
    return ids;
}
} // namespace

RootJogLabel::RootJogLabel (ThudlanternProcessor& p) : processor (p) {}

RootJogLabel::~RootJogLabel() { closeDrag(); }

int RootJogLabel::currentIndex() const
{
    auto& tree = processor.getParameterTree();
    const int root = (int) tree.getRawParameterValue (ParamIds::root)->load();
    const int oct = (int) tree.getRawParameterValue (ParamIds::oct)->load();
    return root + 12 * oct;
}

juce::String RootJogLabel::currentText() const { return noteText (currentIndex() % 12, currentIndex() / 12); }

void RootJogLabel::setIndex (int index)
{
    // Root first: the processor's listener then resets tune for a new note; oct alone keeps it.
    auto& tree = processor.getParameterTree();
    for (const auto& [id, value] : { std::pair { ParamIds::root, index % 12 }, std::pair { ParamIds::oct, index / 12 } })
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    }
}

void RootJogLabel::mouseDown (const juce::MouseEvent&)
{
    dragStartIndex = currentIndex();
    if (! dragOpen)
        processor.beginGestures (rootGestureIds());
    dragOpen = true;
    repaint();
}

void RootJogLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragOpen)
        return;
    const int index = Jog::dragIndex (dragStartIndex, (float) e.getDistanceFromDragStartY());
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

void RootJogLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editor == nullptr)
    {
        editor = std::make_unique<juce::TextEditor>();
        editor->setMultiLine (false);
        editor->setJustification (juce::Justification::centredLeft);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0d0e0f));
        editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffaa9b87));
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff617a61));
        editor->onReturnKey = [this] { commitText (editor->getText()); };
        editor->onEscapeKey = [this] { hideEditor(); };
        editor->onFocusLost = [this] { hideEditor(); };
        addChildComponent (*editor);
        resized();
    }
    editor->setText (currentText(), juce::dontSendNotification);
    editor->setFont (Quillforge::boldTextFont (26.0f * scale));
    editor->setVisible (true);
    editor->toFront (true);
    editor->grabKeyboardFocus();
    editor->selectAll();
}

void RootJogLabel::commitText (const juce::String& text)
{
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
    if (editor == nullptr)
        return;
    editor->setVisible (false);
    repaint();
    // The box is still inside one of its own callbacks here: it goes once they have returned,
    // unless a new typing has taken it up meanwhile.
    juce::MessageManager::callAsync (
        [self = juce::Component::SafePointer<RootJogLabel> (this), retired = editor.get()]
        {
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
    g.setFont (Quillforge::boldTextFont (26.0f * s));
    g.drawText (currentText(), b.withWidth (std::max (0.0f, b.getWidth() - 20.0f * s)), juce::Justification::centredLeft, false);

    const float c = std::min (b.getWidth(), 20.0f * s);
    const float xc = b.getRight() - c + c / 2.0f, yc = b.getCentreY();
    juce::Path arrows;
    arrows.addTriangle (xc - 4 * s, yc - 2 * s, xc + 4 * s, yc - 2 * s, xc, yc - 7 * s);
    arrows.addTriangle (xc - 4 * s, yc + 2 * s, xc + 4 * s, yc + 2 * s, xc, yc + 7 * s);
    g.setColour (juce::Colour (0xff333533));
    g.fillPath (arrows);
}
} // namespace Thudlantern
