// The window's knobs as the user reads and types them: each shows its parameter in its own words
// and reads typed text back the same way, and keeps doing so after it let go of its parameter for
// a while.
#include "Analysis/Root/SimulatedClock.h"
#include "Editor/ThudlanternEditor.h"
#include "Editor/Window/UiSettings.h"
#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/ThrowAwayAppData.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
namespace id = ParamIds;
using Testing::plainValue;
using Testing::setPlain;

struct WindowKnobs : ::testing::Test
{
    SimulatedClock clock;
    ThudlanternProcessor processor { clock.function(), juce::File() };
    Testing::ThrowAwayAppData appData;
    std::unique_ptr<ThudlanternEditor> editor = std::make_unique<ThudlanternEditor> (
        processor, ThudlanternEditor::Environment { getSettingsFile (appData.folder()),
                                                    [] { return juce::Rectangle<int> (0, 0, 1920, 1040); }, false });

    Quillforge::KnobSlider& knob (const char* parameterId)
    {
        auto* k = editor->findKnob (parameterId);
        EXPECT_NE (k, nullptr) << parameterId;
        return *k;
    }
};

TEST_F (WindowKnobs, EachKnobShowsItsValueAndReadsTypedTextInItsOwnWords)
{
    struct Case
    {
        const char* parameterId;
        const char* caption;
        float plain;       // the parameter's value
        const char* shown; // what the knob shows for it
        const char* typed; // typed into the knob
        double typedValue; // the knob's value for it
    };
    const Case cases[] = {
        { id::tune, "finetune", -0.5f, "-0.50 st", "0.25", 0.25 },
        { id::depth, "depth", 12.0f, "12.0 dB", "20 dB", 20.0 },
        // The stored width runs against the Q the user reads.
        { id::width, "width", 2.0f, "6.50 Q", "4", 4.5 },
        { id::slope, "slope", 40.0f, "40.0 %", "25", 25.0 },
        { id::attack, "attack", 12.0f, "12.0 ms", "3.5", 3.5 },
        { id::release, "release", 100.0f, "100.0 ms", "250", 250.0 },
        { id::hpf, "hpf", 120.0f, "120 Hz", "OFF", 0.0 },
        { id::hpf, "hpf", 0.0f, "off", " 140 Hz", 140.0 },
        { id::length, "length", 50.0f, "50 %", "75", 75.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameterId) + " at " + juce::String (c.plain));
        auto& k = knob (c.parameterId);
        EXPECT_EQ (k.style.name, c.caption);
        setPlain (processor, c.parameterId, c.plain);
        EXPECT_EQ (k.getTextFromValue (k.getValue()), c.shown);
        EXPECT_NEAR (k.getValueFromText (c.typed), c.typedValue, 1e-9);
    }
    EXPECT_EQ (editor->findKnob (id::root), nullptr) << "the root is not a knob";
}

// While the user drags the root on the curve display the tune knob lets go of "tune"; afterwards it
// follows it again and still shows semitones with two decimals, not the parameter's own text.
TEST_F (WindowKnobs, TheTuneKnobFollowsTuneAgainInItsOwnTextsAfterARootDrag)
{
    auto& tune = knob (id::tune);
    auto& drag = editor->getCurveDisplay().onRootDragChanged;
    ASSERT_TRUE (drag);

    drag (true);
    setPlain (processor, id::tune, 0.5f);
    EXPECT_DOUBLE_EQ (tune.getValue(), 0.0) << "let go during the drag";

    drag (false);
    EXPECT_NEAR (tune.getValue(), 0.5, 1e-6);
    EXPECT_EQ (tune.getTextFromValue (tune.getValue()), "0.50 st");
    EXPECT_DOUBLE_EQ (tune.getValueFromText ("-0.25"), -0.25);
    setPlain (processor, id::tune, -0.75f);
    EXPECT_NEAR (tune.getValue(), -0.75, 1e-6);
    EXPECT_NEAR (plainValue (processor, id::tune), -0.75f, 1e-6f);
}
} // namespace
} // namespace Thudlantern
