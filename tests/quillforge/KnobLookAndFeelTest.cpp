/*
 * Checks the parts of the knob drawing that can be tested without a component: the choice and
 * decoding of cap pictures, tick angles, the groove's pixels, key and cache, the pointer outline
 * and the light direction. Cap sets are registered under a design diameter before a picture is
 * picked from them, and a set's load callbacks run during picking. The groove tests compare a fast
 * render with a literal one from LiteralGroove, then compare a cached groove with its own
 * re-render. Caps and grooves are held inside the look-and-feel, so tests of them start from a new
 * one.
 */
#include "LiteralGroove.h"

#include "Quillforge/Kit/Knob/KnobLookAndFeel.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Quillforge::KnobLookAndFeel;

// Cap sources whose pictures are blank squares of their own pixel size, counting their loads.
struct CountingCaps
{
    // Keyed by pixel size. Reading a size that was never loaded inserts and returns 0, so the
    // tests can compare it directly.
    std::map<int, int> loads;

    // The load callbacks keep a pointer to this object, so it must stay alive and in place for as
    // long as a look-and-feel may still call them.
    std::vector<KnobLookAndFeel::CapSource> sources (std::initializer_list<int> sizes)
    {
        std::vector<KnobLookAndFeel::CapSource> list;
        for (int size : sizes)
        {
            KnobLookAndFeel::CapSource s;
            s.pixelSize = size;
            s.load = [this, size]
            {
                ++loads[size];
                // The picture's width equals its source's size, which is how a test tells the
                // source that was picked.
                return juce::Image (juce::Image::ARGB, size, size, true);
            };
            list.push_back (std::move (s));
        }
        return list;
    }
};

TEST (KnobCaps, ChoiceFollowsDiameterAndPixelDensity)
{
    struct Case
    {
        float physicalScale, diameter;
        int expectedPixels;
    };
    // The smallest source whose enlargement stays within 1.05 is expected. At scale 2, a diameter
    // of 106 needs 212 pixels: 212 / 200 = 1.06 is too much, so 480 is taken. A diameter of 500
    // needs 1000, more than 960 offers.
    const Case cases[] = {
        { 2.0f, 100.0f, 200 },                                               // 2 * 100 / 200 = 1
        { 2.0f, 105.0f, 200 },                                               // exactly 1.05
        { 2.0f, 106.0f, 480 }, { 2.0f, 500.0f, 960 },                        // larger than any source: the largest, upscaled
        { 1.0f, 105.0f, 100 }, { 1.0f, 106.0f, 200 }, { 0.5f, 100.0f, 100 }, // a scale below 1 counts as 1
    };
    for (const auto& c : cases)
    {
        // A new look-and-feel for each case keeps pictures decoded by one case from affecting the
        // next.
        KnobLookAndFeel lnf (juce::Colours::white);
        CountingCaps caps;
        lnf.addCapSources (140, caps.sources ({ 960, 100, 480, 200 })); // any order in, sorted inside
        const auto image = lnf.pickCapImage (140, c.physicalScale, c.diameter);
        EXPECT_EQ (image.getWidth(), c.expectedPixels) << "scale " << c.physicalScale << ", diameter " << c.diameter;
    }
}

TEST (KnobCaps, EachSourceDecodesOnceAndAFailedDecodeIsNotRetried)
{
    KnobLookAndFeel lnf (juce::Colours::white);
    CountingCaps caps;
    lnf.addCapSources (165, caps.sources ({ 100, 200 }));
    int brokenLoads = 0;
    KnobLookAndFeel::CapSource broken;
    broken.pixelSize = 100;
    broken.load = [&brokenLoads]
    {
        ++brokenLoads;
        return juce::Image();
    };
    std::vector<KnobLookAndFeel::CapSource> brokenSet;
    brokenSet.push_back (broken);
    lnf.addCapSources (230, std::move (brokenSet));

    // A diameter of 90 at scale 1 needs 90 pixels, so the 100-pixel source serves it and the
    // 200-pixel one must stay undecoded. Repeating the picks shows that both a good picture and a
    // failed load are remembered.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (lnf.pickCapImage (165, 1.0f, 90.0f).isValid());
        EXPECT_FALSE (lnf.pickCapImage (230, 1.0f, 90.0f).isValid());
    }
    EXPECT_EQ (caps.loads[100], 1);
    EXPECT_EQ (caps.loads[200], 0);
    EXPECT_EQ (brokenLoads, 1);

    // No set for the diameter, the key 0, or an empty list: the fallback disc.
    EXPECT_FALSE (lnf.pickCapImage (140, 1.0f, 90.0f).isValid());
    EXPECT_FALSE (lnf.pickCapImage (0, 1.0f, 90.0f).isValid());
    lnf.addCapSources (200, {});
    EXPECT_FALSE (lnf.pickCapImage (200, 1.0f, 90.0f).isValid());
}

TEST (KnobTicks, LayoutForMajorTickCounts)
{
    auto count = [] (const std::vector<KnobLookAndFeel::Tick>& ticks, bool major)
    { return std::count_if (ticks.begin(), ticks.end(), [major] (const auto& t) { return t.major == major; }); };

    // Counts below 2 give no spacing between two ends, so both fall back to majors every 30
    // degrees. The scale has 101 positions, 3 degrees apart from -150 to 150: 11 majors leave 90
    // minors.
    for (int n : { 0, 1 })
    {
        const auto ticks = KnobLookAndFeel::tickLayout (n);
        EXPECT_EQ (count (ticks, true), 11) << n;
        EXPECT_EQ (count (ticks, false), 90) << n;
        for (const auto& t : ticks)
        {
            if (t.major)
            {
                // Adding 150 measures the angle from the scale start. The exact comparison holds
                // because whole degrees are exact in a float.
                EXPECT_EQ (std::fmod (t.angleDegrees + 150.0f, 30.0f), 0.0f);
            }
        }
    }

    const auto two = KnobLookAndFeel::tickLayout (2);
    EXPECT_EQ (count (two, true), 2);
    EXPECT_EQ (count (two, false), 99); // the minors at both ends give way to the majors

    // Majors every 50 degrees; minors at 3i degrees within 1.5 of one (0, 51, 99, 150, 201, 249,
    // 300) are left out.
    const auto seven = KnobLookAndFeel::tickLayout (7);
    EXPECT_EQ (count (seven, true), 7);
    // 101 positions less the seven left out.
    EXPECT_EQ (count (seven, false), 94);
    for (const auto& t : seven)
    {
        if (t.major)
        {
            EXPECT_EQ (std::fmod (t.angleDegrees + 150.0f, 50.0f), 0.0f);
            // A major lies at distance 0 from itself, so it must skip the distance check for
            // minors.
            continue;
        }
        for (float major = -150.0f; major <= 150.0f; major += 50.0f)
        {
            // 1.5 is half the minor step. Measured from the start, 48 is kept because it is 2 from
            // the major at 50, while 51 is only 1 away and is dropped.
            EXPECT_GE (std::abs (t.angleDegrees - major), 1.5f) << t.angleDegrees;
        }
    }
}

TEST (KnobGroove, MatchesTheLiteralRenderWithin2Of255)
{
    struct Case
    {
        float R, angle, u, k, fx, fy;
    };
    const juce::Point<float> light { 0.5871069f, -0.8095095f };
    const Case cases[] = {
        { 75.9f, -2.61f, 2.5f, 1.0f, 0.0f, 0.5f },    // 230-unit knob, at the scale start
        { 75.9f, 0.37f, 2.5f, 2.0f, 0.5f, 0.0f },     // the same on a 2x screen
        { 29.0f, 1.9f, 0.96f, 1.0f, 0.25f, 0.75f },   // a small knob
        { 227.7f, -1.2f, 7.5f, 2.0f, 0.0f, 0.0f },    // the largest window on a 2x screen
        { 53.5f, 0.0f, 1.76f, 1.5f, 0.125f, 0.875f }, // straight up, fractional density
    };
    for (const auto& c : cases)
    {
        const auto fast = KnobLookAndFeel::renderGroove (c.fx, c.fy, c.R, c.angle, c.u, c.k, light);
        const auto literal = LiteralGroove::render (c.fx, c.fy, c.R, c.angle, c.u, c.k, light);
        // The areas must match first, or the pixel comparisons below would set different places
        // side by side.
        EXPECT_EQ (fast.area, literal.area);
        EXPECT_LE (LiteralGroove::maxChannelDifference (fast.dropImage, literal.dropImage), 2) << c.R << " " << c.angle;
        EXPECT_LE (LiteralGroove::maxChannelDifference (fast.innerImage, literal.innerImage), 2) << c.R << " " << c.angle;
        // Not blank: the groove is there.
        EXPECT_GT (fast.dropImage.getPixelAt (fast.dropImage.getWidth() / 2, fast.dropImage.getHeight() / 2).getAlpha() +
                       fast.dropImage.getPixelAt (fast.dropImage.getWidth() / 3, fast.dropImage.getHeight() / 3).getAlpha() +
                       fast.dropImage.getPixelAt (2 * fast.dropImage.getWidth() / 3, 2 * fast.dropImage.getHeight() / 3).getAlpha(),
                   0);
    }
}

TEST (KnobGroove, CacheEvictsLeastRecentlyUsedFirstAndRerendersIdentically)
{
    KnobLookAndFeel lnf (juce::Colours::white);
    lnf.setLightDirection (0.5871f, -0.8095f);
    const float R = 227.7f, u = 7.5f, k = 2.0f;
    // Steps of 0.01 stay distinct in the key, which writes the angle with six decimals, so each
    // index is a separate cache entry.
    auto angleOf = [] (int i) { return -2.6f + 0.01f * (float) i; };
    auto key = [&] (int i) { return KnobLookAndFeel::grooveKey (angleOf (i), R, u, k, 0.0f, 0.0f, lnf.getLightDirection()); };

    const auto first = lnf.grooveFor (0.0f, 0.0f, R, angleOf (0), u, k);
    lnf.grooveFor (0.0f, 0.0f, R, angleOf (1), u, k);
    int i = 2;
    // Keep position 0 in use, so position 1 is the least recently drawn one.
    while (lnf.grooveCacheContains (key (1)))
    {
        lnf.grooveFor (0.0f, 0.0f, R, angleOf (0), u, k);
        lnf.grooveFor (0.0f, 0.0f, R, angleOf (i++), u, k);
        // Stops the test if nothing is ever evicted, which would otherwise loop forever.
        ASSERT_LT (i, 2000) << "the cache never evicted";
    }
    EXPECT_TRUE (lnf.grooveCacheContains (key (0)));
    // Position 2 was drawn after position 1, so it must outlast it: eviction frees no more than it
    // has to.
    EXPECT_TRUE (lnf.grooveCacheContains (key (2)));
    EXPECT_LE (lnf.grooveCacheBytesUsed(), KnobLookAndFeel::grooveCacheLimit);

    // Drive position 0 out as well, then draw it again: the same pixels.
    for (int j = 0; lnf.grooveCacheContains (key (0)); ++j)
        lnf.grooveFor (0.0f, 0.0f, R, angleOf (i + j), u, k);
    // The copy in first still holds its pictures after the cache drops the entry, because
    // juce::Image shares its pixels by reference count.
    const auto again = lnf.grooveFor (0.0f, 0.0f, R, angleOf (0), u, k);
    EXPECT_EQ (again.area, first.area);
    // No tolerance here, unlike the comparison with the literal render: the same inputs must give
    // the same pixels.
    EXPECT_EQ (LiteralGroove::maxChannelDifference (again.dropImage, first.dropImage), 0);
    EXPECT_EQ (LiteralGroove::maxChannelDifference (again.innerImage, first.innerImage), 0);
}

TEST (KnobGroove, KeyCoversSubPixelPhaseDensityAndLightButNotThickness)
{
    const juce::Point<float> light { 0.5871069f, -0.8095095f };
    const auto base = KnobLookAndFeel::grooveKey (0.5f, 50.0f, 2.0f, 1.0f, 0.25f, 0.5f, light);
    // The fields follow the argument order, with the light's two coordinates last. The fixed
    // decimals decide which inputs share an entry: values that differ only beyond them give the
    // same key.
    EXPECT_EQ (base, "0.500000|50.0000|2.00000|1.000|0.2500|0.5000|0.5871,-0.8095");
    EXPECT_NE (base, KnobLookAndFeel::grooveKey (0.5f, 50.0f, 2.0f, 2.0f, 0.25f, 0.5f, light));
    EXPECT_NE (base, KnobLookAndFeel::grooveKey (0.5f, 50.0f, 2.0f, 1.0f, 0.75f, 0.5f, light));
    EXPECT_NE (base, KnobLookAndFeel::grooveKey (0.5f, 50.0f, 2.0f, 1.0f, 0.25f, 0.5f, { 0.0f, -1.0f }));
}

TEST (KnobPointer, OutlineIsTheHullOfTheTwoCircles)
{
    const float R = 100.0f, w = 10.0f;
    const auto path = KnobLookAndFeel::makePointerPath ({ 0.0f, 0.0f }, R, 0.0f, w); // pointing up
    const auto bounds = path.getBounds();
    // Large circle radius 4.25 at 68 up, small radius 1.615 at 90 up.
    EXPECT_NEAR (bounds.getBottom(), -68.0f + 4.25f, 0.05f);
    // The tip is at -91.615 and the bottom at -63.75, y growing downwards. The width is the large
    // circle's diameter, 2 * 4.25 = 8.5.
    EXPECT_NEAR (bounds.getY(), -90.0f - 1.615f, 0.05f);
    EXPECT_NEAR (bounds.getWidth(), 8.5f, 0.05f);
    EXPECT_NEAR (bounds.getCentreX(), 0.0f, 0.001f);
    EXPECT_TRUE (path.contains (0.0f, -80.0f));
    // Inside the bounding box but outside the hull, which has narrowed to a half-width of about
    // 1.7 at this height. A plain rectangle would fail here.
    EXPECT_FALSE (path.contains (3.0f, -89.0f));
}

TEST (KnobLight, DirectionIsNormalisedUnlessZero)
{
    KnobLookAndFeel lnf (juce::Colours::white);
    lnf.setLightDirection (0.5871f, -0.8095f);
    // The given vector is about 0.99999 long, so normalising changes it only in the sixth decimal,
    // and the tolerance has to be this tight to notice.
    EXPECT_NEAR (lnf.getLightDirection().x, 0.5871069f, 1e-6f);
    EXPECT_NEAR (lnf.getLightDirection().y, -0.8095095f, 1e-6f);
    lnf.setLightDirection (0.0f, 0.0f);
    // Dividing by a zero length would give NaN, which equals nothing, so this also shows that the
    // division is skipped.
    EXPECT_EQ (lnf.getLightDirection(), juce::Point<float> (0.0f, 0.0f));
}
} // namespace
