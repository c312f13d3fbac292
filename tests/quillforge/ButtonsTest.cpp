/*
 * Exercises the click flash of the segment buttons and the spin of the cube toggle without waiting
 * for real time. A hand-set clock feeds the flash, whose level follows from the time since the
 * last click, and timer callbacks are called directly instead of through a message loop. What a
 * user would see is checked by painting components into an image and reading single pixels.
 * Painting also drives the cube, which takes up a changed toggle state when it is painted, so
 * those tests paint after each switch.
 */
#include "Quillforge/Kit/Buttons/CubeToggle.h"
#include "Quillforge/Kit/Buttons/SegmentButtons.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quillforge;

// Time in milliseconds that moves only when a test sets it. The function handed out captures this
// object's address, so the object must stay in place and outlive whatever holds the clock; the
// tests declare it ahead of the flash or button that uses it.
struct ManualClock
{
    double now = 1000.0;
    Clock clock()
    {
        return [this] { return now; };
    }
};

// Starts from a cleared image, so alpha 0 in the result means nothing was painted there. The
// component needs a size beforehand, because the image takes its own from it.
juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

TEST (ClickFlash, SecondClickRestartsTheFlash)
{
    juce::Component owner;
    ManualClock time;
    SegmentStyle::ClickFlash flash (owner, time.clock());
    EXPECT_EQ (flash.currentLevel(), 0.0f);

    time.now = 0.0;
    flash.trigger();
    time.now = 100.0;
    flash.trigger();

    struct Case
    {
        double at;
        float level;
    };
    // The level stays at 1 for 150 ms and then falls in a straight line over 220 ms, counted from
    // the click at 100. At 360 the click is 260 ms old: 1 - 110 / 220 = 0.5. At 160 the first
    // click alone would give 1 - 10 / 220, about 0.95.
    const Case cases[] = {
        { 160.0, 1.0f },          // the first flash would be fading by now
        { 250.0, 1.0f },          // 150 ms after the second click: still full
        { 250.0 + 110.0, 0.5f },  // half-way through the fade
        { 469.0, 1.0f / 220.0f }, // nearly out
        { 470.0, 0.0f },          // 370 ms after the second click: gone
        { 50.0, 0.0f },           // a clock before the click shows nothing
    };
    for (const auto& c : cases)
    {
        time.now = c.at;
        EXPECT_NEAR (flash.currentLevel(), c.level, 1e-5f) << c.at;
    }
}

TEST (ClickFlash, StopsItsTimerOnceFaded)
{
    juce::Component owner;
    ManualClock time;
    SegmentStyle::ClickFlash flash (owner, time.clock());
    flash.trigger();
    EXPECT_TRUE (flash.isTimerRunning());
    // 200 ms after the click the flash is still fading, so the callback must keep the timer going;
    // the next step makes it 400 ms, past the 370 ms at which it ends.
    time.now += 200.0;
    flash.timerCallback();
    EXPECT_TRUE (flash.isTimerRunning());
    time.now += 200.0;
    flash.timerCallback();
    EXPECT_FALSE (flash.isTimerRunning());
    EXPECT_EQ (flash.currentLevel(), 0.0f);
}

TEST (PillButton, FlashesOnlyInSegmentMode)
{
    ManualClock time;
    PillButton pill ("copy", true);
    // Set before the click, so that the start of a flash and its later level are read from the
    // same clock.
    pill.flash.setClock (time.clock());
    pill.clicked();
    EXPECT_EQ (pill.flash.currentLevel(), 0.0f);
    EXPECT_FALSE (pill.flash.isTimerRunning());

    PillButton segment ("copy", false); // not lit, flashes all the same
    segment.segmentMode = true;
    segment.flash.setClock (time.clock());
    segment.clicked();
    // The clock has not moved since the click, so the level is exactly 1 and needs no tolerance.
    EXPECT_EQ (segment.flash.currentLevel(), 1.0f);
}

TEST (SegmentButtons, EveryClickFlashes)
{
    ManualClock time;
    ABToggleButton ab;
    AutoDetectButton detect;
    SubPunchButton selector;
    for (auto* flash : { &ab.flash, &detect.flash, &selector.flash })
        flash->setClock (time.clock());
    ab.clicked();
    detect.clicked();
    selector.clicked();
    EXPECT_EQ (ab.flash.currentLevel(), 1.0f);
    EXPECT_EQ (detect.flash.currentLevel(), 1.0f);
    EXPECT_EQ (selector.flash.currentLevel(), 1.0f);
    EXPECT_EQ (ab.getName(), "ABToggleButton");
    EXPECT_EQ (detect.getName(), "AutoDetectButton");
    EXPECT_EQ (selector.getName(), "SubPunchButton");
}

TEST (SegmentButtons, DisabledButtonStillShowsAFlashStartedBefore)
{
    ManualClock time;
    AutoDetectButton button;
    button.setSize (160, 36);
    button.flash.setClock (time.clock());
    // The click has to come before the disabling, as the flash under test is one already running.
    button.clicked();
    button.setEnabled (false);

    // Inside the outline, away from the caption: filled with ink while the flash is full.
    const auto lit = paint (button).getPixelAt (8, 18);
    EXPECT_NEAR (lit.getRed(), 0xaa, 2);
    EXPECT_NEAR (lit.getAlpha(), 255, 2);

    // More than the 370 ms a flash lasts, so the fill must be gone.
    time.now += 400.0;
    // The second probe sits in the middle of the top edge, where the faint outline gives an alpha
    // of about 71; the tolerance of 10 accepts 61 to 81.
    const auto image = paint (button);
    EXPECT_EQ (image.getPixelAt (8, 18).getAlpha(), 0);
    // The outline is drawn at alpha 0.28 when disabled.
    EXPECT_NEAR (image.getPixelAt (80, 0).getAlpha(), juce::roundToInt (0.28f * 255.0f), 10);
}

TEST (SegmentButtons, SelectorFlashLightsBothHalvesAndTheSelectedOneStaysFilled)
{
    ManualClock time;
    SubPunchButton selector;
    selector.setSize (200, 36);
    selector.flash.setClock (time.clock());
    selector.punchSelected = true;

    // The two probes mirror each other, 12 pixels in from either end of the 200-pixel button, one
    // in each half.
    auto leftAlpha = [] (const juce::Image& i) { return i.getPixelAt (12, 18).getAlpha(); };
    auto rightAlpha = [] (const juce::Image& i) { return i.getPixelAt (188, 18).getAlpha(); };
    const auto idle = paint (selector);
    EXPECT_EQ (leftAlpha (idle), 0);
    EXPECT_EQ (rightAlpha (idle), 255);

    selector.clicked();
    const auto flashing = paint (selector);
    EXPECT_EQ (leftAlpha (flashing), 255);
    EXPECT_EQ (rightAlpha (flashing), 255);
}

TEST (SegmentStyle, TextColourFollowsStateAndFlash)
{
    // The three arguments act as selected, enabled and flash level. A disabled segment that is
    // selected keeps the faint ink even at full flash, whereas an unselected one still blends
    // towards the dark text, half-way at 0.5.
    const SegmentColours c;
    EXPECT_EQ (SegmentStyle::segmentTextColour (true, true, 0.0f), c.darkText);
    EXPECT_EQ (SegmentStyle::segmentTextColour (false, true, 0.0f), c.ink);
    EXPECT_EQ (SegmentStyle::segmentTextColour (false, true, 1.0f), c.ink.interpolatedWith (c.darkText, 1.0f));
    EXPECT_EQ (SegmentStyle::segmentTextColour (true, false, 1.0f), c.ink.withAlpha (0.28f));
    EXPECT_EQ (SegmentStyle::segmentTextColour (false, false, 0.0f), c.ink.withAlpha (0.28f));
    EXPECT_EQ (SegmentStyle::segmentTextColour (false, false, 0.5f), c.ink.withAlpha (0.28f).interpolatedWith (c.darkText, 0.5f));
}

struct CubeFixture : ::testing::Test
{
    CubeToggle cube { "sync release", 0.68f, 0.6666667f };
    // Sized before each test, since both the painting and the icon box depend on it.
    void SetUp() override { cube.setSize (90, 85); }
    void paintOnce() { paint (cube); }
};

TEST_F (CubeFixture, SwitchedOnByTheHostSpinsTwoTurnsAndStops)
{
    paintOnce();
    EXPECT_FALSE (cube.isSpinning());
    cube.setToggleState (true, juce::dontSendNotification); // not a click
    paintOnce();
    EXPECT_TRUE (cube.isSpinning());
    EXPECT_TRUE (cube.isTimerRunning());

    // A tick counts as a sixtieth of a second, so the spin's 500 ms are up at the 30th tick and
    // not before.
    for (int tick = 0; tick < 29; ++tick)
        cube.timerCallback();
    EXPECT_TRUE (cube.isSpinning()); // 29 ticks are 483 ms
    cube.timerCallback();
    EXPECT_FALSE (cube.isSpinning());
    EXPECT_FALSE (cube.isTimerRunning());
    // The angle comes to rest at two full turns, about 12.566, instead of returning to 0.
    EXPECT_NEAR (cube.getSpinAngle(), 2.0f * juce::MathConstants<float>::twoPi, 1e-4f);

    paintOnce(); // staying on does not spin again
    EXPECT_FALSE (cube.isSpinning());
}

TEST_F (CubeFixture, SwitchedOffMidSpinStopsAtOnce)
{
    cube.setToggleState (true, juce::dontSendNotification);
    paintOnce(); // restored as on: the first paint spins
    EXPECT_TRUE (cube.isSpinning());
    // One tick puts the cube in the middle of its spin before it is switched off.
    cube.timerCallback();
    cube.setToggleState (false, juce::dontSendNotification);
    paintOnce();
    EXPECT_FALSE (cube.isSpinning());
    EXPECT_FALSE (cube.isTimerRunning());
}

TEST_F (CubeFixture, NoSpinWhenSwitchedOff)
{
    // Set ahead of the toggle and the paint, because that paint is where a spin would start.
    cube.spinOnSwitchOn = false;
    cube.setToggleState (true, juce::dontSendNotification);
    paintOnce();
    EXPECT_FALSE (cube.isSpinning());
}

TEST_F (CubeFixture, IconSitsInTheTopBand)
{
    // Width and height are scaled apart, 60 by about 38.5 here, so the box need not be square.
    const auto box = cube.iconBox();
    EXPECT_NEAR (box.getWidth(), 60.0f, 1e-3f);               // two thirds of 90
    EXPECT_NEAR (box.getHeight(), 0.6666667f * 57.8f, 1e-3f); // of the band 0.68 * 85
    EXPECT_NEAR (box.getCentreX(), 45.0f, 1e-3f);
    EXPECT_NEAR (box.getCentreY(), 57.8f / 2.0f, 1e-3f);
}
} // namespace
