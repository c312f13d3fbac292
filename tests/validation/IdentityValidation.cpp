// What a host learns from the plug-in before it processes: identity, parameters and programs.
#include "ValidationSupport.h"

using namespace Thudlantern::Validation;
namespace id = Thudlantern::ParamIds;

namespace
{
class IdentityValidation : public testing::TestWithParam<Target>
{
protected:
    void SetUp() override { ASSERT_TRUE (plugin.available()) << "the bundle shows not exactly one effect"; }
    PluginUnderTest plugin { GetParam() };
};
} // namespace

TEST_P (IdentityValidation, NameVendorVersionLatencyTailAndNoMidi)
{
    if (auto* bundle = plugin.hostedBundle())
    {
        const auto& d = *bundle->description();
        EXPECT_EQ (d.name, "Thudlantern");
        EXPECT_EQ (d.manufacturerName, "Quillforge");
        EXPECT_FALSE (d.isInstrument);
        // JUCE's LV2 host reads neither a version nor a category from the description.
        if (GetParam() == Target::vst3)
        {
            EXPECT_EQ (d.version, "1.2.0");
            EXPECT_EQ (d.category, "Fx");
        }
    }
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Thudlantern");
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
}

TEST_P (IdentityValidation, TheOneProgramHasAName)
{
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);
    // JUCE's VST3 wrapper publishes a program list only for more than one program, so a VST3
    // host lists none; whatever a host lists carries the name.
    if (GetParam() == Target::vst3)
    {
        for (int i = 0; i < instance->getNumPrograms(); ++i)
            EXPECT_FALSE (instance->getProgramName (i).isEmpty());
        return;
    }
    ASSERT_EQ (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
    EXPECT_EQ (instance->getProgramName (0), "Default");
}

// Every parameter by id in the host's order, with its name and its steps; the texts of every
// step of a stepped parameter read back to the same step, and a host that types a text gets it.
TEST_P (IdentityValidation, ParametersWithIdsNamesStepsAndTexts)
{
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);
    ThudlanternProcessor reference;

    struct Case
    {
        const char* id;
        const char* name;
        int steps; // 0: continuous
        bool boolean;
        std::vector<std::pair<int, const char*>> stepTexts; // step index, text
    };
    const Case cases[] = {
        { id::root, "Root", 12, false, { { 0, "C" }, { 9, "A" }, { 11, "B" } } },
        { id::oct, "Oct", 3, false, { { 0, "1" }, { 1, "2" }, { 2, "3" } } },
        { id::tune, "Tune", 0, false, {} },
        { id::depth, "Depth", 0, false, {} },
        { id::width, "Width", 0, false, {} },
        { id::slope, "Slope", 0, false, {} },
        { id::attack, "Attack", 0, false, {} },
        { id::release, "Release", 0, false, {} },
        { id::releaseSync, "Release Sync", 2, true, {} },
        { id::releaseSyncDivision, "Sync Note", 6, false, { { 0, "1/16" }, { 5, "1/8D" } } },
        { id::bypass, "Bypass", 2, true, {} },
        { id::delta, "Delta", 2, true, {} },
        { id::hpf, "HPF", 16, false, { { 0, "off" }, { 5, "100 Hz" }, { 15, "300 Hz" } } },
        { id::length, "Length", 19, false, {} },
    };

    ASSERT_GE (instance->getParameters().size(), (int) std::size (cases));
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = plugin.parameter (*instance, c.id);
        ASSERT_NE (parameter, nullptr);
        // JUCE's LV2 host orders parameters its own way; VST3 has no boolean parameters, only
        // two steps.
        if (GetParam() != Target::lv2)
        {
            EXPECT_EQ (parameter, instance->getParameters()[index]) << "host order";
        }
        ++index;
        EXPECT_EQ (parameter->getName (64), c.name);
        // JUCE's LV2 host learns steps, switches and step texts only from port properties, which the
        // LV2 schema gives to ports alone; the description keeps to the schema (the steps' texts are
        // its scale points, see Lv2DescriptionValidation), so that host shows plain ranges.
        if (GetParam() == Target::lv2)
        {
            EXPECT_FALSE (parameter->isBoolean());
            continue;
        }
        if (GetParam() != Target::vst3)
        {
            EXPECT_EQ (parameter->isBoolean(), c.boolean);
        }
        if (c.steps == 0)
        {
            EXPECT_FALSE (parameter->isDiscrete());
            continue;
        }
        EXPECT_EQ (parameter->getNumSteps(), c.steps);
        EXPECT_TRUE (parameter->isDiscrete());

        auto* own = reference.getParameterTree().getParameter (c.id);
        for (int step = 0; step < c.steps; ++step)
        {
            const float value = (float) step / (float) (c.steps - 1);
            const auto text = parameter->getText (value, 64);
            EXPECT_EQ (text, own->getText (value, 64)) << "step " << step;
            EXPECT_NEAR (parameter->getValueForText (text), value, 1.0e-4f) << text;
        }
        for (const auto& [step, text] : c.stepTexts)
            EXPECT_EQ (parameter->getText ((float) step / (float) (c.steps - 1), 64), text);
    }

    // Texts of continuous parameters come from the plug-in in VST3; an LV2 host prints numbers.
    if (GetParam() != Target::lv2)
    {
        auto* width = plugin.parameter (*instance, id::width);
        ASSERT_NE (width, nullptr);
        EXPECT_EQ (width->getText (0.0f, 64), "8.00");
        EXPECT_EQ (width->getText (1.0f, 64), "0.50");
        EXPECT_NEAR (width->getValueForText ("4.25"), 0.5f, 1.0e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P (Targets, IdentityValidation, everyTarget(), targetName);
