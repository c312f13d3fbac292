// The LV2 description in the built bundle, as Linux hosts read it: sidechain ports marked, scale
// points in each parameter's own units matching its texts, the program named.
#include "support/BuiltPaths.h"
#include "Lv2Description.h"
#include "ValidationSupport.h"

using namespace Thudlantern::Validation;

namespace
{
juce::String bundleFile (const char* name) { return juce::File (Thudlantern::Testing::Built::lv2Bundle).getChildFile (name).loadFileAsString(); }

// The statement that starts with "plug:NAME" alone on a line, up to the blank line after it.
juce::String statementOf (const juce::String& ttl, const juce::String& subject)
{
    const auto start = ttl.indexOf ("\n" + subject + "\n");
    if (start < 0)
        return {};
    const auto end = ttl.indexOf (start + 1, "\n\n");
    return ttl.substring (start + 1, end < 0 ? ttl.length() : end);
}

// The audio port with this symbol, from its "[" to its "]".
juce::String portWithSymbol (const juce::String& ttl, const juce::String& symbol)
{
    const auto at = ttl.indexOf ("lv2:symbol \"" + symbol + "\"");
    if (at < 0)
        return {};
    const auto start = ttl.substring (0, at).lastIndexOf ("[");
    const auto end = ttl.indexOf (at, "]");
    return ttl.substring (start, end);
}
} // namespace

TEST (Lv2Description, SidechainPortsAreMarkedAndTheMainOnesAreNot)
{
    const auto dsp = bundleFile ("dsp.ttl");
    ASSERT_TRUE (dsp.isNotEmpty());
    struct Case
    {
        const char* symbol;
        bool sidechain;
    };
    const Case cases[] = { { "audio_in_1", false }, { "audio_in_2", false },  { "audio_in_3", true },
                           { "audio_in_4", true },  { "audio_out_1", false }, { "audio_out_2", false } };
    for (const auto& c : cases)
    {
        const auto port = portWithSymbol (dsp, c.symbol);
        ASSERT_TRUE (port.isNotEmpty()) << c.symbol;
        EXPECT_EQ (port.contains ("lv2:portProperty lv2:isSideChain"), c.sidechain) << c.symbol;
    }
    EXPECT_TRUE (statementOf (dsp, "plug:input_group_2").contains ("pg:sideChainOf plug:input_group_1"));
    EXPECT_TRUE (statementOf (dsp, "plug:input_group_2").contains ("lv2:name \"Sidechain\""));
}

TEST (Lv2Description, ScalePointsCarryEachParametersOwnValuesAndTexts)
{
    const auto dsp = bundleFile ("dsp.ttl");
    ThudlanternProcessor reference;
    int parametersWithPoints = 0;
    for (auto* parameter : reference.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto statement = statementOf (dsp, "plug:" + ranged->paramID);
        SCOPED_TRACE (ranged->paramID);
        ASSERT_TRUE (statement.isNotEmpty());
        if (! parameter->isDiscrete())
        {
            EXPECT_FALSE (statement.contains ("lv2:scalePoint"));
            continue;
        }
        ++parametersWithPoints;
        // Each point: its label, then its value in the range's own units.
        auto rest = statement.fromFirstOccurrenceOf ("lv2:scalePoint", false, false);
        int points = 0;
        while (rest.contains ("rdfs:label \""))
        {
            const auto label = rest.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            const auto value =
                rest.fromFirstOccurrenceOf ("rdf:value ", false, false).upToFirstOccurrenceOf (" ;", false, false).getFloatValue();
            rest = rest.fromFirstOccurrenceOf ("rdf:value ", false, false);
            EXPECT_EQ (ranged->getText (ranged->convertTo0to1 (value), 64), label) << "value " << value;
            EXPECT_GE (value, ranged->getNormalisableRange().start);
            EXPECT_LE (value, ranged->getNormalisableRange().end);
            ++points;
        }
        EXPECT_EQ (points, parameter->getNumSteps());
    }
    EXPECT_GT (parametersWithPoints, 0);

    // The two values hosts showed wrong before.
    EXPECT_TRUE (statementOf (dsp, "plug:root").contains ("rdfs:label \"A\" ;\n\t\trdf:value 9 ;"));
    EXPECT_TRUE (statementOf (dsp, "plug:hpf").contains ("rdfs:label \"100 Hz\" ;\n\t\trdf:value 100 ;"));
}

TEST (Lv2Description, TheProgramIsListedWithItsName)
{
    const auto manifest = bundleFile ("manifest.ttl");
    ThudlanternProcessor reference;
    ASSERT_FALSE (reference.getProgramName (0).isEmpty());
    EXPECT_TRUE (manifest.contains ("a pset:Preset ;"));
    EXPECT_TRUE (manifest.contains ("rdfs:label \"" + reference.getProgramName (0) + "\" ;"));
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\""));
}

// The correction runs after every build of the bundle; on its own output it changes nothing, and
// a description it cannot place is refused whole.
TEST (Lv2Description, CorrectionIsStableAndRefusesWhatItCannotPlace)
{
    namespace lv2 = Thudlantern::Lv2;
    const std::string generated = "plug:hpf\n\ta lv2:Parameter ;\n\tlv2:scalePoint [\n\t\trdfs:label \"off\" ;\n\t\trdf:value 0 ;\n"
                                  "\t], [\n\t\trdfs:label \"300 Hz\" ;\n\t\trdf:value 1 ;\n\t] .\n\n"
                                  "plug:input_group_2\n\ta pg:InputGroup ;\n\tlv2:symbol \"input_group_2\" .\n\n"
                                  "\t\tpg:group plug:input_group_2 ;\n\t\tlv2:designation pg:left ;\n";
    const lv2::Corrections corrections { { { "hpf", { 0.0, 300.0 } } }, "input_group_1", { "input_group_2" } };

    const auto once = lv2::correctDspTtl (generated, corrections);
    ASSERT_TRUE (once.ok) << once.error;
    EXPECT_NE (once.text.find ("rdfs:label \"300 Hz\" ;\n\t\trdf:value 300 ;"), std::string::npos);
    const auto twice = lv2::correctDspTtl (once.text, corrections);
    ASSERT_TRUE (twice.ok);
    EXPECT_EQ (twice.text, once.text);

    struct Case
    {
        const char* what;
        lv2::Corrections corrections;
    };
    const Case refused[] = {
        { "a parameter the description lacks", { { { "length", { 10.0, 100.0 } } }, "input_group_1", {} } },
        { "fewer steps than points", { { { "hpf", { 0.0 } } }, "input_group_1", {} } },
        { "more steps than points", { { { "hpf", { 0.0, 20.0, 300.0 } } }, "input_group_1", {} } },
        { "a sidechain group the description lacks", { {}, "input_group_1", { "input_group_3" } } },
    };
    for (const auto& c : refused)
    {
        const auto outcome = lv2::correctDspTtl (generated, c.corrections);
        EXPECT_FALSE (outcome.ok) << c.what;
        EXPECT_FALSE (outcome.error.empty()) << c.what;
    }
}
