// The fast fills must leave exactly the pixels the framework's own fillPath leaves: the curve
// display paints the same layers either way, and a picture must not change with the way it took.
#include "Quillforge/Kit/Graphics/FastFill.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace
{
// A background with every byte value in it, so that the blend's rounding and clamping are hit.
juce::Image noise (int w, int h, int seed)
{
    // Left uncleared, since the loop writes each pixel. The alpha is forced to full because a
    // pixel is stored premultiplied: a random alpha would darken the random channels.
    juce::Image image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

// An area under a wavy curve down to `bottom`, as the curve display builds its spectra.
juce::Path areaUnderWave (float w, float bottom, float amplitude, float phase)
{
    // The sides stand 3 units outside the width, out of sight when the path is not scaled or
    // moved. For w = 420 the loop's last point is at 423, just above the closing corner.
    juce::Path p;
    p.startNewSubPath (-3.0f, bottom);
    for (float x = -3.0f; x <= w + 3.0f; x += 6.0f)
        p.lineTo (x, bottom * 0.5f + amplitude * std::sin (x * 0.05f + phase));
    p.lineTo (w + 3.0f, bottom);
    p.closeSubPath();
    return p;
}

// A thin band between two curves, closed the way round the display closes its glow bands.
juce::Path bandBetweenWaves (float w, float height)
{
    juce::Path p;
    p.startNewSubPath (0, height * 0.3f);
    for (float x = 0; x <= w; x += 5.0f)
        p.cubicTo (x + 1.5f, height * 0.3f + 20 * std::sin (x * 0.04f), x + 3.0f, height * 0.3f + 20 * std::sin ((x + 3) * 0.04f), x + 5.0f,
                   height * 0.3f + 20 * std::sin ((x + 5) * 0.04f));
    for (float x = w; x >= 0; x -= 5.0f)
        p.lineTo (x, height * 0.3f + 4.0f + 20 * std::sin (x * 0.04f));
    p.closeSubPath();
    return p;
}

juce::ColourGradient verticalStops (float top, float bottom)
{
    // One colour fades through eight stops: alpha 0.78 at the top, then 0.68 down to 0.18 in steps
    // of 0.1, and 0.06 at the bottom.
    const juce::Colour c (0xffd98c5f);
    juce::ColourGradient g (c.withAlpha (0.78f), 0, top, c.withAlpha (0.06f), 0, bottom, false);
    for (int i = 1; i < 7; ++i)
        g.addColour (i / 7.0, c.withAlpha (0.78f - 0.1f * (float) i));
    return g;
}

juce::ColourGradient horizontalSteps (float width)
{
    // Hard steps 0.0001 apart, as the bass area's band edges.
    const juce::Colour c (0xff24448a);
    // At a width of 420 the alpha rises between x = 126 and 126.042 and falls between 336 and
    // 336.042, so each step is far narrower than a pixel.
    juce::ColourGradient g (c.withAlpha (0.28f), 0, 0, c.withAlpha (0.28f), width, 0, false);
    g.addColour (0.3, c.withAlpha (0.28f));
    g.addColour (0.3001, c.withAlpha (0.7f));
    g.addColour (0.8, c.withAlpha (0.7f));
    g.addColour (0.8001, c.withAlpha (0.28f));
    return g;
}

juce::ColourGradient horizontalRainbow (float width)
{
    // Starts fully transparent and ends opaque. In between, the alpha jumps about: stop 5 has
    // 35/40 and stop 6 has 2/40. As 7 and 40 share no factor, the 39 inner stops take each value
    // from 1/40 to 39/40 once.
    juce::ColourGradient g (juce::Colour (0x005a3d8a), 0, 0, juce::Colour (0xffff2800), width, 0, false);
    for (int i = 1; i < 40; ++i)
        g.addColour (i / 40.0, juce::Colour (0xff9b2d86).withAlpha ((float) ((i * 7) % 40) / 40.0f));
    return g;
}

juce::ColourGradient diagonal (float w, float h)
{
    // Runs from corner to corner, so the colour changes along a row as well as from row to row,
    // unlike the other gradients here.
    return juce::ColourGradient (juce::Colour (0xc0ffffff), 0, 0, juce::Colour (0x10304050), w, h, false);
}

using Paint = std::variant<juce::ColourGradient, juce::Colour>;

// One picture to paint both ways. The builders get the image's size and return shapes and paints
// in coordinates before the transform, which then applies to both.
struct Case
{
    const char* name;
    std::function<juce::Path (float w, float h)> path;
    std::function<Paint (float w, float h)> paint;
    juce::AffineTransform transform;
    juce::Rectangle<int> clip; // in the image's pixels
};

// A stroke as the display strokes its curves, made the way Graphics::strokePath makes it.
juce::Path stroked (const juce::Path& curve, float width, float density)
{
    // The density is the stroker's accuracy: an outline that is enlarged afterwards needs finer
    // curves, so the 2x case passes 2.
    juce::Path outline;
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, curve, {}, density);
    return outline;
}

// Compares exactly: one level in one channel makes a pixel differ. Both images must have the same
// size, as the loops follow the first one.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

const int kWidth = 420, kHeight = 260;

std::vector<Case> cases()
{
    // At a height of 260 the curve swings between y = 70 and 190 above a floor at 260, so it stays
    // in view over the whole width.
    const auto area = [] (float w, float h) { return areaUnderWave (w, h, 60, 0.3f); };
    const auto band = [] (float w, float h) { return bandBetweenWaves (w, h); };
    const auto ellipse = [] (float w, float h)
    {
        juce::Path p;
        p.addEllipse (w * 0.1f, h * 0.1f, w * 0.7f, h * 0.75f);
        return p;
    };
    const auto vertical = [] (float, float h) { return verticalStops (16, h); };
    const auto steps = [] (float w, float) { return horizontalSteps (w); };
    const auto rainbow = [] (float w, float) { return horizontalRainbow (w); };
    const auto slanted = [] (float w, float h) { return diagonal (w, h); };
    // The flat colours cover a real blend at 0.55 alpha, an opaque paint where only the edges
    // blend, and a grey with three equal channels.
    const auto translucent = [] (float, float) { return juce::Colour (0xffd1c7bd).withAlpha (0.55f); };
    const auto opaque = [] (float, float) { return juce::Colour (0xffaa9b87); };
    const auto grey = [] (float, float) { return juce::Colour (0xff262626); };
    const auto line = [] (float w, float h)
    {
        juce::Path curve;
        curve.startNewSubPath (0, h * 0.4f);
        for (float x = 6; x <= w; x += 6)
            curve.lineTo (x, h * 0.4f + 50 * std::sin (x * 0.03f));
        return stroked (curve, 2.4f, 1.0f);
    };
    const juce::Rectangle<int> all (0, 0, kWidth, kHeight);
    // The 2x cases halve the size they are given, so the result fills the image again: 420 / 2 =
    // 210 units become 420 pixels, and an amplitude of 30 becomes 60.
    const auto two = juce::AffineTransform::scale (2.0f);
    // The clip of the 2x steps case covers columns 101 to 197. It holds the rise at 0.3 * 210 * 2
    // = 126 but not the fall at 336, and its odd left edge lies in the middle of a path unit.
    return {
        { "area, vertical, 1x", area, vertical, {}, all },
        { "area, vertical, 2x", [] (float w, float h) { return areaUnderWave (w / 2, h / 2, 30, 1.0f); },
          [] (float, float h) { return verticalStops (8, h / 2); }, two, all },
        { "band, vertical, 1x", band, vertical, {}, all },
        { "area, steps, 1x", area, steps, {}, all },
        { "area, steps, 2x", [] (float w, float h) { return areaUnderWave (w / 2, h / 2, 30, 2.0f); },
          [] (float w, float) { return horizontalSteps (w / 2); }, two, all },
        { "area, rainbow, 1x", area, rainbow, {}, all },
        { "ellipse, diagonal, 1x", ellipse, slanted, {}, all },
        { "area, vertical, moved by a fraction", area, vertical, juce::AffineTransform::translation (0.37f, -0.61f), all },
        { "area, vertical, clipped", area, vertical, {}, { 37, 21, 190, 150 } },
        { "area, steps, clipped at 2x",
          [] (float w, float h) { return areaUnderWave (w / 2, h / 2, 30, 2.0f); },
          [] (float w, float) { return horizontalSteps (w / 2); },
          two,
          { 101, 0, 97, kHeight } },
        { "band, rainbow, off the image", [] (float w, float h) { return bandBetweenWaves (w, h).createPathWithRoundedCorners (0); },
          rainbow, juce::AffineTransform::translation (-150.0f, 40.0f), all },
        { "stroke, translucent colour, 1x", line, translucent, {}, all },
        { "stroke, opaque colour, 2x",
          [] (float w, float h)
          {
              // Doubled, the line lies around y = 104 and is 8.8 pixels thick, wide enough to have
              // fully covered pixels between its soft edges.
              juce::Path curve;
              curve.startNewSubPath (0, h * 0.2f);
              for (float x = 3; x <= w / 2; x += 3)
                  curve.lineTo (x, h * 0.2f + 30 * std::sin (x * 0.05f));
              return stroked (curve, 4.4f, 2.0f);
          },
          opaque, two, all },
        { "area, grey whose channels are equal, clipped", area, grey, {}, { 0, 40, 300, 200 } },
        { "ellipse, translucent colour, moved by a fraction", ellipse, translucent, juce::AffineTransform::translation (0.3f, 0.7f), all },
    };
}
} // namespace

TEST (FastFill, LeavesTheFrameworksPixelsExactly)
{
    // Each case gets its own background, and the same one on every run, so a failure can be
    // repeated.
    int seed = 1;
    Quillforge::FastFill fill; // one object for all cases: its scratch rows carry over
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto path = c.path ((float) kWidth, (float) kHeight);
        const auto paint = c.paint ((float) kWidth, (float) kHeight);

        const auto before = noise (kWidth, kHeight, seed++);
        // Copying a juce::Image shares its pixels, so real copies are needed: otherwise both fills
        // would paint into one picture and the comparison would prove nothing.
        auto expected = before.createCopy();
        auto actual = before.createCopy();
        {
            juce::Graphics g (expected);
            // The clip has to come before the transform, while coordinates are still image pixels.
            // After a 2x transform a left edge of 101 would mean pixel 202.
            g.reduceClipRegion (c.clip);
            g.addTransform (c.transform);
            if (const auto* gradient = std::get_if<juce::ColourGradient> (&paint))
                g.setGradientFill (*gradient);
            else
                g.setColour (std::get<juce::Colour> (paint));
            g.fillPath (path);
        }
        ASSERT_TRUE (Quillforge::FastFill::canPaintInto (actual));
        // The visit picks the overload for a gradient or a colour. Clip and transform are handed
        // over separately, with the clip still in image pixels.
        std::visit ([&] (const auto& p) { fill.fill (actual, c.clip, path, c.transform, p); }, paint);

        EXPECT_EQ (differingPixels (actual, expected), 0);
        // Guards against an empty success: if neither way painted anything, the two images would
        // be equal as well.
        EXPECT_GT (differingPixels (expected, before), 1000) << "the case paints something";
    }
}

TEST (FastFill, AKeptEdgeTableFillsOnlyWithinTheClip)
{
    // The display keeps its dashed carve line's edge table for the whole canvas and fills it within
    // each frame's clip. The framework's own table, made for the clip, rounds the coverage of the
    // clip's last column from the edges it cut there, which may leave that column one level apart:
    // the one difference allowed, and none where the clip ends where the kept table does.
    const auto path = bandBetweenWaves ((float) kWidth, (float) kHeight);
    const juce::EdgeTable whole (juce::Rectangle<int> (0, 0, kWidth, kHeight), path, {});
    Quillforge::FastFill fill;
    // In turn: the whole image, a clip ending at the image's right side, one ending inside it at
    // 171, one reaching past the left and bottom, and one wholly outside. The band's upper edge
    // swings between y = 58 and 98, so rows 60 to 92 cut through it.
    for (const auto clip :
         { juce::Rectangle<int> (0, 0, kWidth, kHeight), juce::Rectangle<int> (50, 60, kWidth - 50, 33),
           juce::Rectangle<int> (50, 60, 121, 33), juce::Rectangle<int> (-20, 70, 90, 500), juce::Rectangle<int> (500, 0, 10, 10) })
    {
        SCOPED_TRACE (clip.toString());
        const auto before = noise (kWidth, kHeight, 7);
        auto expected = before.createCopy();
        auto actual = before.createCopy();
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (clip);
            g.setColour (juce::Colour (0x8cd1c7bd));
            g.fillPath (path);
        }
        fill.fill (actual, clip, whole, juce::Colour (0x8cd1c7bd));

        // The last column that can be painted: 170 for the clip from 50 with width 121, 69 for the
        // one from -20 with width 90, and 419 where the clip reaches past the image.
        const int lastColumn = std::min (clip.getRight(), kWidth) - 1;
        int differing = 0, beyondOneLevel = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x, y);
                if (a == e)
                    continue;
                ++differing;
                // The largest difference among the three channels. Alpha is left out, as an RGB
                // image stores none.
                const int apart = std::max (
                    { std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()), std::abs (a.getBlue() - e.getBlue()) });
                // Outside the last column a single level already counts. With a clip ending at
                // 171, one level apart passes at x = 170 and fails at x = 169.
                beyondOneLevel += (x != lastColumn || apart > 1) ? 1 : 0;
            }
        EXPECT_EQ (beyondOneLevel, 0);
        // Here the clip does not cut the path before the kept table's own right limit, so even the
        // last column has to match.
        if (clip.getRight() >= kWidth)
        {
            EXPECT_EQ (differing, 0);
        }
    }
}

// Format and presence of pixels both matter: an ARGB image is refused although it is a software
// image, and a null image has to give false too.
TEST (FastFill, PaintsOnlyIntoSoftwareRgbImages)
{
    EXPECT_TRUE (Quillforge::FastFill::canPaintInto (juce::Image (juce::Image::RGB, 8, 8, true, juce::SoftwareImageType())));
    EXPECT_FALSE (Quillforge::FastFill::canPaintInto (juce::Image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType())));
    EXPECT_FALSE (Quillforge::FastFill::canPaintInto (juce::Image()));
}
