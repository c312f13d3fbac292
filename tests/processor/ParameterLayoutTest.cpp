/*
 * Pins down the parameter set that hosts and saved projects depend on: order, IDs, ranges,
 * defaults and the conversion between values and text. One table holds the expected data and is
 * compared by index, first with the processor's own parameter list and then with the ID array, so
 * a row's position matters as much as its content.
 */
#include "Processor/ParameterIds.h"
#include "Processor/Parameters.h"
#include "Processor/ThudlanternProcessor.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
struct ParameterCase
{
    const char* id;
    const char* name;
    // Skew example: depth is centred on 9 dB, so r = 9 / 40 = 0.225 and ln 0.5 / ln 0.225 =
    // 0.4646833.
    float start, end, interval, skew, defaultValue;
    const char* label;
    int steps;        // host-visible positions; 0 means continuous
    bool discrete;
};

// Skews are ln 0.5 / ln r in single precision, r from each range's centre.
const ParameterCase parameterCases[] = {
    { "root", "Root", 0, 11, 1, 1, 0, "", 12, true },
    { "oct", "Oct", 0, 2, 1, 1, 1, "", 3, true },
    { "tune", "Tune", -1, 1, 0.001f, 1, 0, "st", 0, false },
    { "depth", "Depth", 0, 40, 0.01f, 0.4646833f, 0, "dB", 0, false },
    { "width", "Width", 0.5f, 8, 0.01f, 1, 0.5f, "Q", 0, false },
    { "slope", "Slope", 0, 100, 0.1f, 1, 0, "%", 0, false },
    { "attack", "Attack", 0.1f, 50, 0.01f, 0.4556407f, 0.1f, "ms", 0, false },
    { "release", "Release", 12, 375, 0.1f, 0.4247946f, 20, "ms", 0, false },
    { "releaseSync", "Release Sync", 0, 1, 1, 1, 0, "", 2, true },
    { "releaseSyncDivision", "Sync Note", 0, 5, 1, 1, 5, "", 6, true },
    { "bypass", "Bypass", 0, 1, 1, 1, 0, "", 2, true },
    { "delta", "Delta", 0, 1, 1, 1, 0, "", 2, true },
    { "hpf", "HPF", 0, 300, 20, 1, 0, "Hz", 16, true },
    { "length", "Length", 10, 100, 5, 1, 100, "%", 19, true },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    ThudlanternProcessor processor;
    // Members initialise in declaration order, so this reference has to come after the processor
    // it is taken from.
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    // The lookup result is dereferenced unchecked, so the ID must be one that exists.
    juce::RangedAudioParameter& param (const char* id) { return *tree.getParameter (id); }
};
} // namespace

TEST_F (ParameterLayoutTest, FourteenParametersInHostOrderWithTheirRangesAndDefaults)
{
    const auto& hostOrder = processor.getParameters();
    // This must stop the test on a mismatch, because the loop indexes the host list by table row.
    ASSERT_EQ (hostOrder.size(), (int) std::size (parameterCases));

    for (size_t i = 0; i < std::size (parameterCases); ++i)
    {
        const auto& c = parameterCases[i];
        SCOPED_TRACE (c.id);
        // The host list holds a base type without a range, so the cast is needed to reach it.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostOrder[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (c.id));
        EXPECT_EQ (p->getName (100), juce::String (c.name));
        EXPECT_EQ (p->getLabel(), juce::String (c.label));
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start);
        EXPECT_FLOAT_EQ (range.end, c.end);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        EXPECT_NEAR (range.skew, c.skew, 1e-6f);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), c.defaultValue);
        EXPECT_EQ (p->isDiscrete(), c.discrete);
        // Stepped ranges count both ends: hpf has 300 / 20 + 1 = 16 positions and length has 90 /
        // 5 + 1 = 19.
        if (c.steps > 0)
        {
            EXPECT_EQ (p->getNumSteps(), c.steps);
        }
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
    }
}

TEST_F (ParameterLayoutTest, ChoiceTextsAreTheNotesOctavesAndDivisions)
{
    EXPECT_EQ (param ("root").getText (param ("root").convertTo0to1 (9), 10), "A");
    EXPECT_EQ (param ("root").getText (param ("root").convertTo0to1 (1), 10), "C#");
    // The default is index 1, shown as "2", because the octave names start at 1.
    EXPECT_EQ (param ("oct").getText (param ("oct").getDefaultValue(), 10), "2");
    EXPECT_EQ (param ("releaseSyncDivision").getText (param ("releaseSyncDivision").getDefaultValue(), 10), "1/8D");
    EXPECT_EQ (param ("releaseSyncDivision").getText (0.0f, 10), "1/16");
}

TEST_F (ParameterLayoutTest, WidthShowsTheFilterQAndParsesQBackClamped)
{
    // The stored value runs opposite to the Q shown: Q = 8.5 - stored, so 2.0 reads "6.50".
    // Parsing inverts this after limiting Q to 0.5 to 8, so "12" counts as 8 and is stored as 0.5.
    auto& width = param ("width");
    EXPECT_EQ (width.getText (width.convertTo0to1 (0.5f), 10), "8.00");
    EXPECT_EQ (width.getText (width.convertTo0to1 (8.0f), 10), "0.50");
    EXPECT_EQ (width.getText (width.convertTo0to1 (2.0f), 10), "6.50");

    struct Case { const char* text; float stored; };
    const Case cases[] = { { "0.3", 8.0f }, { "12", 0.5f }, { "6.5", 2.0f }, { "8", 0.5f }, { "0.5", 8.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_NEAR (width.convertFrom0to1 (width.getValueForText (c.text)), c.stored, 1e-4f);
    }
}

TEST_F (ParameterLayoutTest, HpfTextIsOffBelowOneHertzAndTheKeywordIsCaseSensitive)
{
    auto& hpf = param ("hpf");
    EXPECT_EQ (hpf.getText (0.0f, 10), "off");
    EXPECT_EQ (hpf.getText (hpf.convertTo0to1 (120.0f), 10), "120 Hz");
    // The free function is called directly here because the parameter moves in steps of 20 Hz and
    // cannot hold values around 1 Hz.
    EXPECT_EQ (Thudlantern::hpfToText (0.99f), "off");
    EXPECT_EQ (Thudlantern::hpfToText (1.0f), "1 Hz");

    struct Case { const char* text; float value; };
    const Case cases[] = { { "off", 0 }, { " off ", 0 }, { "Off", 0 }, { "80", 80 }, { "120 Hz", 120 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_FLOAT_EQ (Thudlantern::hpfFromText (c.text), c.value);
        // The same text also goes through the parameter, which snaps to its 20 Hz grid; 80 and 120
        // lie on it and come back exact.
        EXPECT_FLOAT_EQ (hpf.convertFrom0to1 (hpf.getValueForText (c.text)), c.value);
    }
}

TEST_F (ParameterLayoutTest, IdsAreTheOnesSavedProjectsUse)
{
    // Equal lengths are required before both arrays are read with one index.
    ASSERT_EQ (std::size (Thudlantern::ParamIds::all), std::size (parameterCases));
    for (size_t i = 0; i < std::size (parameterCases); ++i)
        EXPECT_STREQ (Thudlantern::ParamIds::all[i], parameterCases[i].id);
    EXPECT_EQ (tree.state.getType().toString(), "PARAMS");
}
