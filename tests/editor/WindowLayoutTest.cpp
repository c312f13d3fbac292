// At every scale the window offers and on single- and double-density screens, every text the
// window draws lies inside the component that draws it, and texts drawn by different components
// (two widgets, or a knob's numerals and its caption) never overlap.
#include "Editor/ThudlanternEditor.h"
#include "Editor/Window/UiSettings.h"
#include "Processor/ThudlanternProcessor.h"
#include "support/SimulatedClock.h"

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

TEST (WindowLayout, EveryTextInsideItsComponentAndNoTwoWidgetsTextsOverlap)
{
    Testing::SimulatedClock clock;
    ThudlanternProcessor processor (clock.function(), juce::File());
    for (const float density : { 1.0f, 2.0f })
        for (const float scale : { 0.45f, 0.8f, 1.0f, 2.0f, 3.0f })
        {
            SCOPED_TRACE ("scale " + juce::String (scale) + ", density " + juce::String (density));
            ThudlanternEditor editor (processor, { juce::File(), [] { return juce::Rectangle<int> (0, 0, 4000, 4000); }, false });
            editor.setTransform (juce::AffineTransform::scale (density));
            const auto size = windowSizeForScale (scale);
            editor.setSize (size.width, size.height);

            std::vector<Ink> ink;
            for (auto* child : editor.getChildren())
                collect (editor, *child, density, ink);
            ASSERT_GT (ink.size(), 100u) << "the recorder saw the window's texts";

            // A quarter of a logical pixel of antialiasing either way is not a collision.
            const float slack = 0.25f;
            for (const auto& i : ink)
            {
                const auto home = editor.getLocalArea (i.owner, i.owner->getLocalBounds().toFloat()).expanded (slack);
                EXPECT_TRUE (home.contains (i.area)) << describe (i) << " outside " << home.toString();
            }
            int overlaps = 0;
            for (size_t a = 0; a < ink.size(); ++a)
                for (size_t b = a + 1; b < ink.size(); ++b)
                    if (ink[a].owner != ink[b].owner && ink[a].area.reduced (slack).intersects (ink[b].area.reduced (slack)) &&
                        ++overlaps <= 5)
                        ADD_FAILURE() << describe (ink[a]) << " overlaps " << describe (ink[b]);
            EXPECT_EQ (overlaps, 0);
        }
}
} // namespace
} // namespace Thudlantern
