#include "Quillforge/Kit/Knob/KnobSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace Quillforge;

// A 200-pixel knob face under a 36-pixel caption: centre (100, 136), value arc on radius 71.5,
// numerals on radius 93. No cap pictures, so the plain disc is drawn.
struct KnobPicture : ::testing::Test
{
    KnobLookAndFeel lnf { juce::Colour (0xffaa9b87) };
    KnobSlider knob;

    void SetUp() override
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 200, 36);
        knob.setLookAndFeel (&lnf);
        knob.setRange (-1.0, 1.0);
        knob.setBounds (0, 0, 200, 236);
    }
    void TearDown() override { knob.setLookAndFeel (nullptr); }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, 200, 236, true);
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
        return image;
    }

    static juce::Colour onArc (const juce::Image& image, float degrees)
    {
        const float a = degrees * juce::MathConstants<float>::pi / 180.0f;
        return image.getPixelAt (juce::roundToInt (100.0f + 71.5f * std::sin (a)), juce::roundToInt (136.0f - 71.5f * std::cos (a)));
    }
    static bool isValueColour (juce::Colour c) { return c.getRed() > 0x90; }

    // Pixels with ink where the "0" numeral goes, above the top tick.
    static int inkAtTopNumeral (const juce::Image& image)
    {
        int count = 0;
        for (int y = 37; y < 50; ++y)
            for (int x = 92; x < 108; ++x)
                count += image.getPixelAt (x, y).getAlpha() > 60 ? 1 : 0;
        return count;
    }
};

TEST_F (KnobPicture, ValueArcRunsFromTheStartOrFromTheTop)
{
    knob.setValue (-1.0, juce::dontSendNotification); // unipolar at the start: track only
    auto image = paint();
    EXPECT_FALSE (isValueColour (onArc (image, -100.0f)));
    EXPECT_FALSE (isValueColour (onArc (image, 100.0f)));

    knob.setValue (0.0, juce::dontSendNotification);
    image = paint();
    EXPECT_TRUE (isValueColour (onArc (image, -100.0f)));
    EXPECT_FALSE (isValueColour (onArc (image, 100.0f)));

    knob.style.bipolar = true; // bipolar at its centre: no arc either side
    image = paint();
    EXPECT_FALSE (isValueColour (onArc (image, -20.0f)));
    EXPECT_FALSE (isValueColour (onArc (image, 20.0f)));

    knob.setValue (-0.6, juce::dontSendNotification); // below the centre: the arc runs left of the top
    image = paint();
    EXPECT_TRUE (isValueColour (onArc (image, -20.0f)));
    EXPECT_FALSE (isValueColour (onArc (image, 20.0f)));
}

TEST_F (KnobPicture, ZeroNumeralOnlyWithOtherNumerals)
{
    knob.setValue (0.5, juce::dontSendNotification);
    knob.style.bipolar = true;
    EXPECT_EQ (inkAtTopNumeral (paint()), 0); // no numeral texts: no "0" either

    knob.style.minNumeral = "-1";
    knob.style.maxNumeral = "1";
    EXPECT_GT (inkAtTopNumeral (paint()), 5);

    knob.style.bipolar = false;
    EXPECT_EQ (inkAtTopNumeral (paint()), 0);
}

TEST_F (KnobPicture, NumberSlotIsAlignedByWhetherThereIsAUnit)
{
    // Leftmost ink of the caption's value part, right of the name.
    auto valueLeft = [this] (const juce::String& text, const juce::String& candidate)
    {
        knob.style.name = "";
        knob.style.widestValue = candidate;
        knob.textFromValueFunction = [text] (double) { return text; };
        knob.updateText();
        const auto image = paint();
        for (int x = 0; x < 200; ++x)
            for (int y = 4; y < 32; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 60)
                    return x;
        return -1;
    };
    // With a unit the number ends at the slot's right edge, so a short number starts further
    // right than a long one; without a unit both start at the slot's left edge.
    const int shortWithUnit = valueLeft ("5 Hz", "300 Hz"), longWithUnit = valueLeft ("300 Hz", "300 Hz");
    EXPECT_GT (shortWithUnit, longWithUnit + 10);
    const int shortBare = valueLeft ("5 ", "300 "), longBare = valueLeft ("300 ", "300 ");
    EXPECT_NEAR (shortBare, longBare, 1);
}

// The knob drawn on an opaque backdrop at a pixel density `k`, where a window puts one: far from
// the corner, so its drawing is moved by a large whole-pixel offset.
juce::Image paintKnobAt (juce::Component& knob, int k)
{
    const juce::Point<int> place (35, 550);
    juce::Image image (juce::Image::RGB, (place.x + knob.getWidth()) * k, (place.y + knob.getHeight()) * k, false);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff2a2420));
    g.addTransform (juce::AffineTransform::scale ((float) k));
    g.setOrigin (place);
    knob.paintEntireComponent (g, false);
    return image;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = a.getBounds() == b.getBounds() ? 0 : 255;
    for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}

// The still parts of a knob are kept as pictures; a knob drawn from them must look like one drawn
// afresh, at every value and pixel density, and after anything that changes those parts.
TEST_F (KnobPicture, KeptLayersLookLikeAFreshDrawing)
{
    for (int diameter : { 140, 200 })
        lnf.addCapSources (diameter, KnobCapF2Assets::embeddedSizes());
    lnf.setPointerStyle (1);
    KnobLookAndFeel fresh { juce::Colour (0xffaa9b87) };
    for (int diameter : { 140, 200 })
        fresh.addCapSources (diameter, KnobCapF2Assets::embeddedSizes());
    fresh.setPointerStyle (1);
    fresh.setLayerCaching (false);

    struct Case
    {
        const char* what;
        std::function<void (KnobSlider&)> change;
    };
    const Case cases[] = {
        { "plain disc", [] (KnobSlider&) {} },
        { "cap", [] (KnobSlider& k) { k.style.capDesignDiameter = 200; } },
        { "another value", [] (KnobSlider& k) { k.setValue (0.7, juce::dontSendNotification); } },
        { "numerals", [] (KnobSlider& k) { k.style.minNumeral = "-1", k.style.maxNumeral = "1"; } },
        { "bipolar", [] (KnobSlider& k) { k.style.bipolar = true; } },
        { "major ticks", [] (KnobSlider& k) { k.style.majorTickCount = 7; } },
        { "window scale", [] (KnobSlider& k) { k.style.windowScale = 0.6f; } },
        { "smaller face", [] (KnobSlider& k) { k.style.faceScale = 0.7f, k.style.capDesignDiameter = 140; } },
        { "resized", [] (KnobSlider& k) { k.setBounds (0, 0, 150, 190); } },
    };
    knob.setValue (-0.3, juce::dontSendNotification);
    for (const auto& c : cases)
    {
        c.change (knob);
        for (int k : { 1, 2 })
        {
            // A size is kept from its second paint on.
            const auto before = lnf.layerCacheEntries();
            paintKnobAt (knob, k);
            EXPECT_EQ (lnf.layerCacheEntries(), before) << c.what << ": the first paint keeps nothing new";
            const auto kept = paintKnobAt (knob, k);
            EXPECT_GT (lnf.layerCacheEntries(), 0u) << c.what;
            knob.setLookAndFeel (&fresh);
            const auto drawn = paintKnobAt (knob, k);
            knob.setLookAndFeel (&lnf);
            EXPECT_LE (largestChannelDifference (kept, drawn), 2) << c.what << " at density " << k;
        }
    }
}
// The steps of a resize are each painted once: they draw afresh and keep no pictures, which
// would cost more to make than the one paint they serve.
TEST_F (KnobPicture, ASizeIsKeptOnlyOnceItIsPaintedAgain)
{
    for (int width : { 140, 150, 160, 170 })
    {
        knob.setBounds (0, 0, width, width + 40);
        paintKnobAt (knob, 1);
    }
    EXPECT_EQ (lnf.layerCacheEntries(), 0u);
    paintKnobAt (knob, 1);
    EXPECT_EQ (lnf.layerCacheEntries(), 1u);
    paintKnobAt (knob, 1);
    EXPECT_EQ (lnf.layerCacheEntries(), 1u);
}
} // namespace
