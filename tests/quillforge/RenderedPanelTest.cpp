/*
 * Checks which of two source pictures a RenderedPanel draws from, and when it makes a scaled copy.
 * The rig paints into off-screen images and stands in for time: the panel reads the rig's clock,
 * and pollUntil moves that clock and calls the timer callback by hand, so no test sleeps or needs
 * a message loop. A test starts the panel, paints at some size, lets time pass and then reads the
 * rendered size, the picture and the rescale count.
 */
#include "Quillforge/Kit/Panel/RenderedPanel.h"

#include <gtest/gtest.h>

namespace
{
using Quillforge::RenderedPanel;

juce::Image solid (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

struct PanelRig
{
    double now = 0.0;
    RenderedPanel panel { [this] { return now; } };
    // The second picture is exactly twice the first in each direction, and the plain colours tell
    // from a single pixel which one was used.
    juce::Image one = solid (871, 1169, juce::Colours::red), two = solid (1742, 2338, juce::Colours::blue);
    juce::Component owner;

    void start()
    {
        panel.start (
            871, 1169, [this] { return one; }, [this] { return two; }, &owner);
    }

    // A paint of a window of `logical` size on a screen of `density`.
    bool drawAt (juce::Point<int> logical, float density = 1.0f)
    {
        // The target has device pixels while draw is given logical sizes, so the panel can learn
        // the density only from the transform on the graphics context.
        juce::Image target (juce::Image::RGB, juce::roundToInt ((float) logical.x * density),
                            juce::roundToInt ((float) logical.y * density), true);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (density));
        return panel.draw (g, { 0, 0, logical.x, logical.y }, logical);
    }

    // Timer polls every 30 ms until `until`.
    void pollUntil (double until)
    {
        // Intervals count from the current time, not from the last poll: a call shorter than one
        // interval moves the clock without polling.
        while (now + RenderedPanel::pollIntervalMs <= until)
        {
            now += RenderedPanel::pollIntervalMs;
            if (panel.isTimerRunning())
                panel.timerCallback();
        }
        now = until;
    }
};

struct PanelFixture : ::testing::Test, PanelRig
{
};

TEST_F (PanelFixture, SourceChoiceAtTheDeviceWidthBoundary)
{
    struct Case
    {
        int width;
        juce::Colour expected;
        bool rescaled;
    };
    const Case cases[] = {
        { 871, juce::Colours::red, false }, // the 1x picture as it is
        { 914, juce::Colours::red, true },  // up to 1.05 x 871 = 914.55: the 1x picture, scaled up
        { 915, juce::Colours::blue, true }, // beyond: the 2x picture, scaled down
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, because the first paint renders at once while a later change of
        // size has to settle first.
        PanelRig f;
        f.start();
        const juce::Point<int> size { c.width, juce::roundToInt ((float) c.width * 1169.0f / 871.0f) };
        ASSERT_TRUE (f.drawAt (size));
        EXPECT_EQ (f.panel.getRenderedSize(), size) << c.width;
        EXPECT_EQ (f.panel.getRendered().getPixelAt (10, 10), c.expected) << c.width;
        EXPECT_EQ (f.panel.getRescaleCount(), c.rescaled ? 1 : 0) << c.width;
        if (! c.rescaled)
        {
            // Image equality compares the shared pixel data, not the colours, so this holds only
            // if the panel kept the source itself and made no copy.
            EXPECT_TRUE (f.panel.getRendered() == f.one);
        }
    }
    EXPECT_EQ (RenderedPanel::sourceIndexForWidth (914, one, two), 0);
    EXPECT_EQ (RenderedPanel::sourceIndexForWidth (915, one, two), 1);
    // With one picture missing the other is taken whatever the width.
    EXPECT_EQ (RenderedPanel::sourceIndexForWidth (915, one, {}), 0);
    EXPECT_EQ (RenderedPanel::sourceIndexForWidth (100, {}, two), 1);
}

TEST_F (PanelFixture, NoFullQualityRescaleWhileTheSizeKeepsChanging)
{
    start();
    ASSERT_TRUE (drawAt ({ 871, 1169 }));
    ASSERT_EQ (panel.getRescaleCount(), 0);

    // Two seconds of continuous resizing, one paint every 16 ms, the timer polling in between.
    int width = 871;
    for (double t = 16.0; t <= 2000.0; t += 16.0)
    {
        pollUntil (t);
        width += 1;
        ASSERT_TRUE (drawAt ({ width, juce::roundToInt ((float) width * 1169.0f / 871.0f) }));
        ASSERT_EQ (panel.getRescaleCount(), 0) << t;
    }
    // The loop ends at 2000 ms with width 996. Polls at 30 ms steps then fall at 2030 to 2120
    // without a rescale; the next, at 2179, makes the one copy.
    const double lastChange = now;
    pollUntil (lastChange + 149.0);
    EXPECT_EQ (panel.getRescaleCount(), 0);
    pollUntil (lastChange + 180.0);
    EXPECT_EQ (panel.getRescaleCount(), 1);
    EXPECT_EQ (panel.getRenderedSize().x, width);
    EXPECT_FALSE (panel.isTimerRunning());

    // The settled size is now drawn from the copy: no further work.
    ASSERT_TRUE (drawAt ({ width, juce::roundToInt ((float) width * 1169.0f / 871.0f) }));
    EXPECT_FALSE (panel.isTimerRunning());
}

TEST_F (PanelFixture, MovingToA2xScreenGivesOneNewRender)
{
    start();
    ASSERT_TRUE (drawAt ({ 871, 1169 }, 1.0f));
    ASSERT_TRUE (drawAt ({ 871, 1169 }, 2.0f));
    // 871 x 1169 at density 2 is 1742 x 2338 device pixels. The paint still succeeds, but the new
    // size stays pending until the polls find it settled.
    EXPECT_EQ (panel.getPendingSize(), juce::Point<int> (1742, 2338));
    pollUntil (now + 200.0);
    EXPECT_EQ (panel.getRenderedSize(), juce::Point<int> (1742, 2338));
    EXPECT_TRUE (panel.getRendered() == two); // the 2x picture fits exactly
    EXPECT_EQ (panel.getRescaleCount(), 0);
}

TEST_F (PanelFixture, DrawsNothingWithoutPicturesOrSize)
{
    EXPECT_FALSE (drawAt ({ 871, 1169 })); // not started

    // Started, but with no usable picture: one loader is null and the other returns a null image.
    RenderedPanel empty;
    empty.start (
        871, 1169, nullptr, [] { return juce::Image(); }, nullptr);
    juce::Image target (juce::Image::RGB, 10, 10, true);
    juce::Graphics g (target);
    EXPECT_FALSE (empty.draw (g, { 0, 0, 10, 10 }, { 10, 10 }));

    // Now started with both pictures, so the zero width alone makes the paint fail.
    start();
    EXPECT_FALSE (drawAt ({ 0, 1169 }));
}

TEST_F (PanelFixture, OneMissingPictureFallsBackToTheOther)
{
    panel.start (
        871, 1169, [] { return juce::Image(); }, [this] { return two; }, &owner);
    // At this width the 1x picture would be the choice, but its loader returns a null image.
    ASSERT_TRUE (drawAt ({ 871, 1169 }));
    EXPECT_EQ (panel.getRendered().getPixelAt (5, 5), juce::Colours::blue);
}
} // namespace
