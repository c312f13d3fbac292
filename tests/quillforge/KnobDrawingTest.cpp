#include "Quillforge/Knob/KnobSlider.h"

#include <gtest/gtest.h>

#include <cmath>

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
} // namespace
