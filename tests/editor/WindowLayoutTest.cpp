// At every scale the window offers and on single- and double-density screens, every text the
// window draws lies inside the component that draws it, texts drawn by different components (two
// widgets, or a knob's numerals and its caption) never overlap, and no text touches the curve
// display's strip separators, whichever root the strip shows.
#include "Analysis/Root/NoteMapping.h"
#include "Editor/ThudlanternEditor.h"
#include "Engine/CarveFrequency.h"
#include "Editor/Window/UiSettings.h"
#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"
#include "Quillforge/Fonts/CoreFontCache.h"
#include "support/ProcessorHarness.h"
#include "Analysis/Root/SimulatedClock.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
// A software renderer that notes where each glyph's outline lands, in the context's device pixels.
struct GlyphRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        juce::Path outline;
        if (auto typeface = font.getTypefacePtr())
            typeface->getOutlineForGlyph (glyphNumber, outline);
        const auto toDevice = stack->transform.getTransformWith (
            juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight()).followedBy (t));
        if (! outline.isEmpty())
            glyphs.push_back (outline.getBoundsTransformed (toDevice));
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<juce::Rectangle<float>> glyphs;
};

struct Ink
{
    juce::Component* owner;      // the component that drew it
    juce::Rectangle<float> area; // in the window's coordinates
};

// The glyphs a component draws itself (not its children), in its own coordinates, drawn at `density`.
std::vector<juce::Rectangle<float>> glyphsOf (juce::Component& c, float density)
{
    juce::Image canvas (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (c.getWidth() * density)),
                        juce::jmax (1, juce::roundToInt (c.getHeight() * density)), true, juce::SoftwareImageType());
    GlyphRecorder recorder (canvas);
    {
        juce::Graphics g (recorder);
        g.addTransform (juce::AffineTransform::scale (density));
        c.paint (g);
        c.paintOverChildren (g);
    }
    std::vector<juce::Rectangle<float>> local;
    for (const auto& r : recorder.glyphs)
        local.push_back (r.transformedBy (juce::AffineTransform::scale (1.0f / density)));
    return local;
}

void collect (juce::Component& window, juce::Component& c, float density, std::vector<Ink>& ink)
{
    if (! c.isVisible())
        return;
    for (const auto& r : glyphsOf (c, density))
        ink.push_back ({ &c, window.getLocalArea (&c, r) });
    for (auto* child : c.getChildren())
        collect (window, *child, density, ink);
}

juce::String describe (const Ink& ink)
{
    return ink.owner->getName() + " (" + juce::String (typeid (*ink.owner).name()) + ") " + ink.area.toString();
}

// The strip's two separators, in the window's coordinates.
std::vector<juce::Rectangle<float>> separatorsOf (ThudlanternEditor& editor)
{
    auto& curve = editor.getCurveDisplay();
    const auto& strip = curve.stripLayout();
    const float inset = Layout::separatorInset * curve.getScale();
    std::vector<juce::Rectangle<float>> lines;
    for (const float x : strip.separatorX)
        lines.push_back (editor.getLocalArea (
            &curve, juce::Rectangle<float> (x - 0.5f, strip.itemTop + inset, 1.0f, std::max (0.0f, strip.itemHeight - 2 * inset))));
    return lines;
}

// A quarter of a logical pixel of antialiasing either way is not a collision.
constexpr float kSlack = 0.25f;
// The least clear space between a text and a separator, in design units: a fifth of the strip's
// margin (the separators stand half a margin from their items). Closer, the text reads as
// touching the line.
constexpr float kSeparatorClearance = Layout::stripMargin / 5.0f;

// Every text inside its component, no two components' texts over each other, and every text
// clear of the separators.
void expectClear (ThudlanternEditor& editor, const std::vector<Ink>& ink)
{
    for (const auto& i : ink)
    {
        const auto home = editor.getLocalArea (i.owner, i.owner->getLocalBounds().toFloat()).expanded (kSlack);
        EXPECT_TRUE (home.contains (i.area)) << describe (i) << " outside " << home.toString();
    }
    int overlaps = 0;
    for (size_t a = 0; a < ink.size(); ++a)
        for (size_t b = a + 1; b < ink.size(); ++b)
            if (ink[a].owner != ink[b].owner && ink[a].area.reduced (kSlack).intersects (ink[b].area.reduced (kSlack)) && ++overlaps <= 5)
                ADD_FAILURE() << describe (ink[a]) << " overlaps " << describe (ink[b]);
    EXPECT_EQ (overlaps, 0);
    const float density = editor.getTransform().mat00, clearance = kSeparatorClearance * editor.getCurveDisplay().getScale();
    for (const auto& line : separatorsOf (editor))
        for (const auto& i : ink)
            if (i.area.getBottom() > line.getY() && i.area.getY() < line.getBottom())
            {
                const auto text = i.area.reduced (kSlack, 0);
                const float gap = std::max (line.getX() - text.getRight(), text.getX() - line.getRight());
                EXPECT_GE (gap, clearance) << describe (i) << " crowds the separator at " << line.toString();
                // On the screen's pixels, at least one column that neither inks lies between them.
                const auto columns = [density] (juce::Rectangle<float> r)
                { return juce::Range<int> ((int) std::floor (r.getX() * density), (int) std::ceil (r.getRight() * density)); };
                const auto textColumns = columns (text), lineColumns = columns (line);
                EXPECT_TRUE (textColumns.getEnd() < lineColumns.getStart() || lineColumns.getEnd() < textColumns.getStart())
                    << describe (i) << " touches the separator at " << line.toString();
            }
}

struct Scaled
{
    float scale, density;
};
const Scaled kScaled[] = {
    { 0.45f, 1 }, { 0.8f, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 0.45f, 2 }, { 0.8f, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }
};

// A window at a scale on a screen of a density. Its pictures are drawn afresh, straight into the
// window, so that every text reaches the recorder rather than a picture of its own.
struct LaidOutWindow
{
    ThudlanternEditor editor;
    LaidOutWindow (ThudlanternProcessor& processor, Scaled at)
        : editor (processor, { juce::File(), [] { return juce::Rectangle<int> (0, 0, 4000, 4000); }, false })
    {
        editor.setKeptPictures (false);
        editor.setTransform (juce::AffineTransform::scale (at.density));
        const auto size = windowSizeForScale (at.scale);
        editor.setSize (size.width, size.height);
    }
};

TEST (WindowLayout, EveryTextInsideItsComponentAndNoTwoWidgetsTextsOverlap)
{
    SimulatedClock clock;
    ThudlanternProcessor processor (clock.function(), juce::File());
    for (const auto at : kScaled)
    {
        SCOPED_TRACE ("scale " + juce::String (at.scale) + ", density " + juce::String (at.density));
        LaidOutWindow window (processor, at);
        std::vector<Ink> ink;
        for (auto* child : window.editor.getChildren())
            collect (window.editor, *child, at.density, ink);
        ASSERT_GT (ink.size(), 100u) << "the recorder saw the window's texts";
        expectClear (window.editor, ink);
    }
}

// The root's name and frequency as the strip shows them: every note of the three octaves at the
// ends and the middle of the tune, and the widest frequency text any root and tune can give.
struct ShownRoot
{
    int note, oct;
    float tune;
};

std::vector<ShownRoot> rootsToShow()
{
    std::vector<ShownRoot> roots;
    const auto font = Quillforge::boldTextFont (21.0f);
    ShownRoot widest { 0, 0, 0 };
    float widestWidth = 0;
    for (int oct = 0; oct < 3; ++oct)
        for (int note = 0; note < 12; ++note)
        {
            for (const float tune : { -1.0f, 0.0f, 1.0f })
                roots.push_back ({ note, oct, tune });
            // The frequency of every step of the tune, as the strip writes it.
            for (int step = -1000; step <= 1000; ++step)
            {
                const float tune = (float) step / 1000.0f;
                const auto text = juce::String ((double) carveFrequencyHz (note, oct, tune), 2) + " Hz";
                if (const float w = font.getStringWidthFloat (text); w > widestWidth)
                {
                    widestWidth = w;
                    widest = { note, oct, tune };
                }
            }
        }
    roots.push_back (widest);
    return roots;
}

TEST (WindowLayout, TheStripKeepsEveryRootsNameAndFrequencyClearOfItsSeparators)
{
    namespace id = ParamIds;
    SimulatedClock clock;
    ThudlanternProcessor processor (clock.function(), juce::File());
    const auto roots = rootsToShow();
    for (const auto at : kScaled)
    {
        LaidOutWindow window (processor, at);
        auto& curve = window.editor.getCurveDisplay();
        for (const auto& root : roots)
        {
            // The root first: choosing a note sets the tune back to 0.
            Testing::setPlain (processor, id::root, (float) root.note);
            Testing::setPlain (processor, id::oct, (float) root.oct);
            Testing::setPlain (processor, id::tune, root.tune);
            SCOPED_TRACE ("scale " + juce::String (at.scale) + ", density " + juce::String (at.density) + ", " +
                          noteText (root.note, root.oct) + " " + juce::String (root.tune, 3) +
                          " st: " + juce::String (processor.getRootFrequencyHz(), 2) + " Hz");
            std::vector<Ink> ink;
            collect (window.editor, curve, at.density, ink);
            expectClear (window.editor, ink);
        }
    }
}
} // namespace
} // namespace Thudlantern
