/*
 * Checks the fonts and pictures embedded in the program, reading them from memory through JUCE's
 * own decoders. The checks go from plain facts, such as byte counts, pixel sizes and view boxes,
 * to what the pictures show, sampled pixel by pixel. Pictures that exist at two sizes are held
 * against each other by averaging the larger one down, and the panel is probed at positions taken
 * from the editor's layout constants. The tests share no state and can run in any order.
 */
#include "Editor/Layout/DesignLayout.h"
#include "Quillforge/Kit/Fonts/CoreFontCache.h"
#include "QuillforgeData.h"
#include "ThudlanternData.h"

#include <gtest/gtest.h>

namespace
{
namespace L = Thudlantern::Layout;

// Typefaces are compared by address: equal pointers at heights 12 and 30 show that one face serves
// both sizes, while the three weights must give three different ones.
TEST (Fonts, EachFaceIsCreatedOnceAndShared)
{
    // Both fonts stay alive through the test, so the addresses compared belong to live typefaces.
    const auto a = Quillforge::boldTextFont (12.0f), b = Quillforge::boldTextFont (30.0f);
    EXPECT_EQ (a.getTypefacePtr().get(), b.getTypefacePtr().get());
    EXPECT_FLOAT_EQ (b.getHeight(), 30.0f);
    EXPECT_NE (a.getTypefacePtr().get(), Quillforge::mediumTextFont (12.0f).getTypefacePtr().get());
    EXPECT_NE (Quillforge::mediumTextFont (12.0f).getTypefacePtr().get(), Quillforge::lightTextFont (12.0f).getTypefacePtr().get());
    // If an embedded face failed to load and a system font stood in for it, the name would give it
    // away.
    for (const auto& font : { a, Quillforge::mediumTextFont (12.0f), Quillforge::lightTextFont (12.0f) })
        EXPECT_TRUE (font.getTypefacePtr()->getName().startsWith ("Inter Tight")) << font.getTypefacePtr()->getName();
    // Bold is wider than light for the same text: the weights really differ.
    EXPECT_GT (Quillforge::boldTextFont (40.0f).getStringWidthFloat ("thud"),
               Quillforge::lightTextFont (40.0f).getStringWidthFloat ("thud"));
}

// Exact byte counts, so swapping a font file for another build of the same face fails here until
// the number is changed along with it.
TEST (Fonts, EmbeddedFilesAreThePackagesOwn)
{
    EXPECT_EQ (QuillforgeData::InterTightBold_ttfSize, 310016);
    EXPECT_EQ (QuillforgeData::InterTightMedium_ttfSize, 308656);
    EXPECT_EQ (QuillforgeData::InterTightLight_ttfSize, 305900);
}

TEST (Assets, PicturesDecodeToTheirDeclaredSizes)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size, width, height;
        bool alpha;
    };
    // The last column says whether the decoded image has an alpha channel at all, not whether some
    // pixel is see-through: the caps must have one, the panel and the cheeks must not.
    const Case cases[] = {
        { "kapf2_100", QuillforgeData::kapf2_100_png, QuillforgeData::kapf2_100_pngSize, 100, 100, true },
        { "kapf2_200", QuillforgeData::kapf2_200_png, QuillforgeData::kapf2_200_pngSize, 200, 200, true },
        { "kapf2_480", QuillforgeData::kapf2_480_png, QuillforgeData::kapf2_480_pngSize, 480, 480, true },
        { "kapf2_960", QuillforgeData::kapf2_960_png, QuillforgeData::kapf2_960_pngSize, 960, 960, true },
        { "paneel_1x", ThudlanternData::paneel_1x_png, ThudlanternData::paneel_1x_pngSize, 871, 1169, false },
        { "paneel_2x", ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize, 1742, 2338, false },
        { "walnut_cheek_left", ThudlanternData::walnut_cheek_left_png, ThudlanternData::walnut_cheek_left_pngSize, 50, 2338, false },
        { "walnut_cheek_right", ThudlanternData::walnut_cheek_right_png, ThudlanternData::walnut_cheek_right_pngSize, 50, 2338, false },
    };
    for (const auto& c : cases)
    {
        const auto image = juce::ImageFileFormat::loadFrom (c.data, (size_t) c.size);
        // Stops the test on a failed decode, since sizes read from an invalid image would only add
        // misleading failures.
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha) << c.name;
    }
}

TEST (Assets, VectorPicturesParseWithTheirViewBoxes)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size;
        const char* viewBox;
    };
    const Case cases[] = {
        { "toggle_cube_off", QuillforgeData::toggle_cube_off_svg, QuillforgeData::toggle_cube_off_svgSize, "0 0 41.184 47.472" },
        { "toggle_cube_on", QuillforgeData::toggle_cube_on_svg, QuillforgeData::toggle_cube_on_svgSize, "0 0 41.184 47.472" },
        { "thudlantern_logo", ThudlanternData::thudlantern_logo_svg, ThudlanternData::thudlantern_logo_svgSize, "64 43 268 62" },
        { "logo_quillforge", QuillforgeData::logo_quillforge_svg, QuillforgeData::logo_quillforge_svgSize, "0 0 1024 277.775" },
    };
    for (const auto& c : cases)
    {
        // The length is passed along, so the text ends where the data ends and no terminating zero
        // is relied on.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (c.data, c.size));
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), c.viewBox) << c.name;
        // Only what JUCE's reader draws: paths with plain attributes.
        for (auto* e : xml->getChildIterator())
            EXPECT_EQ (e->getTagName(), "path") << c.name;
        // Searched in the raw text, because the loop above looks at tag names only and would miss
        // a class on a path or on the root element.
        EXPECT_FALSE (juce::String::fromUTF8 (c.data, c.size).contains ("class=")) << c.name;

        auto drawable = juce::Drawable::createFromImageData (c.data, (size_t) c.size);
        ASSERT_NE (drawable, nullptr) << c.name;
        // The view box reads x, y, width, height: "64 43 268 62" becomes a box from 64 to 332
        // across and from 43 to 105 down.
        const auto tokens = juce::StringArray::fromTokens (c.viewBox, " ", {});
        const juce::Rectangle<float> box (tokens[0].getFloatValue(), tokens[1].getFloatValue(), tokens[2].getFloatValue(),
                                          tokens[3].getFloatValue());
        const auto drawn = drawable->getDrawableBounds();
        // The hundredth of a unit on each side absorbs float rounding in the path bounds.
        EXPECT_TRUE (box.expanded (0.01f).contains (drawn)) << c.name << " draws outside its view box: " << drawn.toString();
        // Guards against a picture that parses but comes out empty or tiny: in the 268 x 62 box,
        // of area 16616, the drawing's bounds must cover more than 4154.
        EXPECT_GT (drawn.getWidth() * drawn.getHeight(), 0.25f * box.getWidth() * box.getHeight()) << c.name;
    }
}

TEST (Assets, CapShadowStaysClearOfTheArcAndTicks)
{
    const auto cap = juce::ImageFileFormat::loadFrom (QuillforgeData::kapf2_480_png, (size_t) QuillforgeData::kapf2_480_pngSize);
    ASSERT_TRUE (cap.isValid());
    // The cap's centre in the 480-pixel picture. Distances from it are taken at pixel centres,
    // hence the added 0.5, and divided by 480 to become a fraction of the picture's width.
    const float c = 240.0f;
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 480; x += 2)
        {
            const float r = std::hypot ((float) x + 0.5f - c, (float) y + 0.5f - c) / 480.0f;
            // Beyond 0.347 x 480, about 166.6 pixels from the centre, not even a trace of shadow
            // may remain. ASSERT ends the test at the first bad pixel instead of reporting
            // thousands.
            if (r > 0.347f)
            {
                ASSERT_EQ (cap.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
            }
            // Within 0.32 x 480 = 153.6 pixels the cap must be solid. The ring between the two
            // radii is left unchecked, as edge and shadow fade there.
            if (r < 0.32f)
            {
                ASSERT_EQ (cap.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
            }
        }
}

// Mean difference per channel (0..255) between `small` and `large` averaged down by 2 x 2.
double meanDifferenceToHalf (const juce::Image& small, const juce::Image& large)
{
    // Expects the large picture to be exactly twice the small one each way, 1742 x 2338 against
    // 871 x 1169 for example; only the small one's size sets the loops.
    double sum = 0;
    for (int y = 0; y < small.getHeight(); ++y)
        for (int x = 0; x < small.getWidth(); ++x)
        {
            const auto p = small.getPixelAt (x, y);
            float r = 0, g = 0, b = 0, a = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    const auto q = large.getPixelAt (2 * x + dx, 2 * y + dy);
                    // Colour is weighted by alpha, so the hidden colour of a transparent pixel
                    // does not count. One opaque white pixel among three clear ones sums to 1 in
                    // every channel, which averages to 0.25 and matches a white pixel of alpha
                    // 0.25.
                    r += q.getFloatRed() * q.getFloatAlpha();
                    g += q.getFloatGreen() * q.getFloatAlpha();
                    b += q.getFloatBlue() * q.getFloatAlpha();
                    a += q.getFloatAlpha();
                }
            sum += std::abs (p.getFloatRed() * p.getFloatAlpha() - r / 4) + std::abs (p.getFloatGreen() * p.getFloatAlpha() - g / 4) +
                   std::abs (p.getFloatBlue() * p.getFloatAlpha() - b / 4) + std::abs (p.getFloatAlpha() - a / 4);
        }
    // Averages over four channels and all pixels, then scales to 0..255: a steady error of 0.01
    // gives 2.55. A small picture that failed to load has no pixels, so this becomes 0 / 0, and
    // the comparisons in the test fail rather than pass.
    return 255.0 * sum / (4.0 * small.getWidth() * small.getHeight());
}

// Each set is one picture at several sizes, each drawn at its own size.
TEST (Assets, SizesOfOnePictureAgree)
{
    auto load = [] (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); };
    const auto panel1 = load (ThudlanternData::paneel_1x_png, ThudlanternData::paneel_1x_pngSize);
    const auto panel2 = load (ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize);
    EXPECT_LT (meanDifferenceToHalf (panel1, panel2), 4.0);
    const auto cap480 = load (QuillforgeData::kapf2_480_png, QuillforgeData::kapf2_480_pngSize);
    const auto cap960 = load (QuillforgeData::kapf2_960_png, QuillforgeData::kapf2_960_pngSize);
    EXPECT_LT (meanDifferenceToHalf (cap480, cap960), 4.0);
    // The 200 and 480 caps are not compared with each other: 480 / 200 is 2.4, and the averaging
    // needs a factor of exactly two.
    const auto cap100 = load (QuillforgeData::kapf2_100_png, QuillforgeData::kapf2_100_pngSize);
    const auto cap200 = load (QuillforgeData::kapf2_200_png, QuillforgeData::kapf2_200_pngSize);
    EXPECT_LT (meanDifferenceToHalf (cap100, cap200), 4.0);
    // A different picture is far off: the check can tell.
    EXPECT_GT (meanDifferenceToHalf (cap100, panel2.getClippedImage ({ 0, 0, 200, 200 })), 20.0);
}

// The panel picture's windows lie where the editor puts the components that show through them.
TEST (Assets, PanelIsDrawnFromTheLayoutNumbers)
{
    // The factor k turns layout units into pixels, so one set of probes serves both pictures.
    for (auto [data, size, k] : { std::tuple { ThudlanternData::paneel_1x_png, ThudlanternData::paneel_1x_pngSize, 1 },
                                  std::tuple { ThudlanternData::paneel_2x_png, ThudlanternData::paneel_2x_pngSize, 2 } })
    {
        const auto panel = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_TRUE (panel.isValid());
        // Scales before truncating to a whole pixel: the point (440, 800) reads pixel (880, 1600)
        // in the double-size picture.
        auto at = [&] (float x, float y) { return panel.getPixelAt ((int) (x * (float) k), (int) (y * (float) k)); };
        // Inside the glass, near each edge: the dark screen.
        for (auto p : { juce::Point<float> (L::curveGlassLeft + 3, 350), juce::Point<float> (L::curveGlassRight - 3, 350),
                        juce::Point<float> (400, L::curveGlassTop + 3), juce::Point<float> (400, L::curveGlassBottom - 3),
                        juce::Point<float> (L::shapeDisplay.x + 5, L::shapeDisplay.y + 30) })
            EXPECT_LT (at (p.x, p.y).getBrightness(), 0.12f) << p.toString() << " at " << k << "x";
        // Just outside the glass, on the bezel: lighter than the screen; far outside: wood.
        EXPECT_GT (at (L::curveGlassLeft - 12, 350).getBrightness(), at (L::curveGlassLeft + 3, 350).getBrightness());
        // Tested as a relation between channels rather than an exact colour, so the grain at this
        // point may vary.
        const auto wood = at (440, 800);
        EXPECT_GT (wood.getRed(), wood.getBlue());
        // The six-button strip's outline, in beige, at its left edge.
        const auto outline = at (L::buttonStrip.x + 0.75f, L::buttonStrip.y + L::buttonStrip.h / 2);
        // Red over blue would hold for dark brown as well, so the outline also needs a floor on
        // red.
        EXPECT_GT (outline.getRed(), 120) << k;
        EXPECT_GT (outline.getRed(), outline.getBlue());
    }
}
} // namespace
