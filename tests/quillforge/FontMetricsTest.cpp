// The embedded fonts draw text at the same size on every platform: JUCE 7 sizes a Windows typeface
// by the font's Windows metrics and every other one by 'hhea', and the font cache evens that out.
// These tests also run in the Windows build, under Wine.
#include "Quillforge/Kit/Fonts/CoreFontCache.h"
#include "Quillforge/Kit/Fonts/VerticalMetrics.h"
#include "QuillforgeData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST (FontMetrics, ReadFromTheEmbeddedFonts)
{
    for (auto [data, size] : { std::pair { QuillforgeData::InterTightBold_ttf, QuillforgeData::InterTightBold_ttfSize },
                               std::pair { QuillforgeData::InterTightMedium_ttf, QuillforgeData::InterTightMedium_ttfSize },
                               std::pair { QuillforgeData::InterTightLight_ttf, QuillforgeData::InterTightLight_ttfSize } })
    {
        const auto metrics = Quillforge::readVerticalMetrics (data, (size_t) size);
        ASSERT_TRUE (metrics.has_value());
        EXPECT_EQ (metrics->unitsPerEm, 2048);
        EXPECT_EQ (metrics->ascender, 1984);
        EXPECT_EQ (metrics->descender, -494);
        EXPECT_EQ (metrics->winAscent, 2263);
        EXPECT_EQ (metrics->winDescent, 654);
        EXPECT_NEAR (Quillforge::windowsToPortableHeight (*metrics), 2917.0f / 2478.0f, 1.0e-6f);
    }
}

TEST (FontMetrics, DataThatIsNoFontGivesNothing)
{
    const std::vector<unsigned char> font (QuillforgeData::InterTightBold_ttf,
                                           QuillforgeData::InterTightBold_ttf + QuillforgeData::InterTightBold_ttfSize);
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        { "nothing", {} },
        { "a header cut short", std::vector<unsigned char> (font.begin(), font.begin() + 10) },
        { "the table directory cut short", std::vector<unsigned char> (font.begin(), font.begin() + 40) },
        { "a picture", std::vector<unsigned char> (QuillforgeData::kapf2_100_png, QuillforgeData::kapf2_100_png + 400) },
        { "tables pointing past the end", std::vector<unsigned char> (font.begin(), font.begin() + 12 + 16 * font[5]) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (Quillforge::readVerticalMetrics (c.bytes.data(), c.bytes.size()).has_value()) << c.what;
}

// Measured with the Linux build (FreeType); a Windows build must agree within hinting's reach.
TEST (FontMetrics, TextIsAsWideOnEveryPlatform)
{
    struct Case
    {
        juce::Font font;
        float width;
    };
    const Case cases[] = {
        { Quillforge::boldTextFont (100.0f), 811.18f },
        { Quillforge::mediumTextFont (100.0f), 768.97f },
        { Quillforge::lightTextFont (100.0f), 763.52f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.font.getStringWidthFloat ("thudlantern 55.28 Hz"), c.width, c.width * 0.01f) << c.font.getTypefaceStyle();
}
} // namespace
