// The LV2 description in the built bundle, as Linux hosts read it: sidechain ports marked, scale
// points in each parameter's own units matching its texts, the program named, the maintainer's
// address an address, and nothing the LV2 validator reports.
#include "support/BuiltPaths.h"
#include "Lv2Description.h"
#include "ValidationSupport.h"
#include "support/ToolRun.h"

using namespace Thudlantern::Validation;

namespace
{
// Reads the Turtle files of the built LV2 bundle as plain text and checks them against fixed
// strings, a processor created in the test and the installed LV2 tools. The helpers cut out one
// statement or one port by searching, so the checks depend on how the files are laid out: tabs, "
// ;" endings and blank lines between statements. A file that cannot be read comes back empty. The
// last test needs no bundle: it passes small handwritten descriptions to the correction functions
// and examines the results.
juce::String bundleFile (const char* name)
{
    return juce::File (Thudlantern::Testing::Built::lv2Bundle).getChildFile (name).loadFileAsString();
}

// The statement that starts with "plug:NAME" alone on a line, up to the blank line after it.
juce::String statementOf (const juce::String& ttl, const juce::String& subject)
{
    // The newlines on both sides make the subject fill its line, so a mention such as "pg:group
    // plug:input_group_2 ;" is not taken for the statement itself.
    const auto start = ttl.indexOf ("\n" + subject + "\n");
    if (start < 0)
        return {};
    // Without a blank line after it, the statement runs to the end of the text.
    const auto end = ttl.indexOf (start + 1, "\n\n");
    return ttl.substring (start + 1, end < 0 ? ttl.length() : end);
}

// A program on the search path, or an empty file when it is not installed.
juce::File installed (const juce::String& program)
{
    // An absolute folder replaces the current directory in getChildFile(), while a relative PATH
    // entry is resolved against it.
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
        if (const auto candidate = juce::File::getCurrentWorkingDirectory().getChildFile (folder).getChildFile (program);
            candidate.existsAsFile())
            return candidate;
    return {};
}

// The audio port with this symbol, from its "[" to its "]".
juce::String portWithSymbol (const juce::String& ttl, const juce::String& symbol)
{
    const auto at = ttl.indexOf ("lv2:symbol \"" + symbol + "\"");
    if (at < 0)
        return {};
    // The search goes outward from the symbol, back to the nearest "[" and on to the next "]".
    // This relies on ports having no nested brackets; one would cut the text short.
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
        // An absent port would otherwise pass as one without the sidechain mark.
        ASSERT_TRUE (port.isNotEmpty()) << c.symbol;
        // Comparing with the expected flag fails both ways: a sidechain port left unmarked and a
        // main port marked by mistake.
        EXPECT_EQ (port.contains ("lv2:portProperty lv2:isSideChain"), c.sidechain) << c.symbol;
    }
    EXPECT_TRUE (statementOf (dsp, "plug:input_group_2").contains ("pg:sideChainOf plug:input_group_1"));
    EXPECT_TRUE (statementOf (dsp, "plug:input_group_2").contains ("lv2:name \"Sidechain\""));
}

TEST (Lv2Description, ScalePointsCarryEachParametersOwnValuesAndTexts)
{
    const auto dsp = bundleFile ("dsp.ttl");
    // Names, ranges and texts come from the processor itself, so a new parameter is covered
    // without a table to extend.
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
        // Each pass reads the label and value at the front of the rest, then cuts the rest just
        // behind "rdf:value ", which leaves one label fewer. If a label has no value after it, the
        // rest becomes empty and the loop ends.
        while (rest.contains ("rdfs:label \""))
        {
            const auto label = rest.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            const auto value =
                rest.fromFirstOccurrenceOf ("rdf:value ", false, false).upToFirstOccurrenceOf (" ;", false, false).getFloatValue();
            rest = rest.fromFirstOccurrenceOf ("rdf:value ", false, false);
            // The value goes through the parameter's own range to a text, so an HPF point of 100
            // must read "100 Hz". A step index or a normalised value in its place would give
            // another text.
            EXPECT_EQ (ranged->getText (ranged->convertTo0to1 (value), 64), label) << "value " << value;
            // Conversion can snap a value from outside into the range and still produce the right
            // text, so the limits are checked on their own.
            EXPECT_GE (value, ranged->getNormalisableRange().start);
            EXPECT_LE (value, ranged->getNormalisableRange().end);
            ++points;
        }
        // Catches a point that is missing or written twice, which the checks on single points
        // cannot see.
        EXPECT_EQ (points, parameter->getNumSteps());
    }
    // Without a single stepped parameter the loop would have compared no points at all.
    EXPECT_GT (parametersWithPoints, 0);

    // The two values hosts showed wrong before.
    EXPECT_TRUE (statementOf (dsp, "plug:root").contains ("rdfs:label \"A\" ;\n\t\trdf:value 9 ;"));
    EXPECT_TRUE (statementOf (dsp, "plug:hpf").contains ("rdfs:label \"100 Hz\" ;\n\t\trdf:value 100 ;"));
}

TEST (Lv2Description, TheProgramIsListedWithItsName)
{
    const auto manifest = bundleFile ("manifest.ttl");
    ThudlanternProcessor reference;
    // With an empty name, the label looked for below would be the very one the last check forbids.
    ASSERT_FALSE (reference.getProgramName (0).isEmpty());
    EXPECT_TRUE (manifest.contains ("a pset:Preset ;"));
    EXPECT_TRUE (manifest.contains ("rdfs:label \"" + reference.getProgramName (0) + "\" ;"));
    EXPECT_FALSE (manifest.contains ("rdfs:label \"\""));
}

// The LV2 validator (Debian's lv2-dev and sordi) checks every file of the bundle against the
// installed LV2 schema: no property used outside its domain or range, none undefined.
TEST (Lv2Description, TheValidatorReportsNoError)
{
    const auto validator = installed ("lv2_validate");
    // Both are needed, because lv2_validate is a script that hands the work to sord_validate.
    if (validator == juce::File() || installed ("sord_validate") == juce::File())
        GTEST_SKIP() << "lv2_validate or sord_validate is not installed (scripts/install-deps.sh installs them)";

    juce::StringArray command { validator.getFullPathName() };
    const juce::File bundle (Thudlantern::Testing::Built::lv2Bundle);
    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        command.add (bundle.getChildFile (name).getFullPathName());
    const auto run = Thudlantern::Testing::runTool (command);
    // The summary has to be present, so a validator that stopped early does not pass merely for
    // printing no error.
    EXPECT_TRUE (run.output.contains ("Found 0 errors")) << run.output;
    EXPECT_FALSE (run.output.contains ("error:")) << run.output;
}

// Hosts file a plug-in under its LV2 class: an equaliser and a dynamics processor, as in AAX. A
// description that names none leaves a host with the other type the plug-in must carry for its
// name and maintainer, doap:Project, and the host files it under "Project".
TEST (Lv2Description, TheHostFilesItAsAnEqualiserOrADynamicsProcessor)
{
    const auto dsp = bundleFile ("dsp.ttl");
    EXPECT_TRUE (dsp.contains ("\ta lv2:Plugin , lv2:EQPlugin , lv2:DynamicsPlugin , doap:Project ;"))
        << dsp.fromFirstOccurrenceOf ("\ta lv2:Plugin", true, false).substring (0, 120);

    const auto lv2info = installed ("lv2info");
    if (lv2info == juce::File())
        GTEST_SKIP() << "lv2info is not installed (scripts/install-deps.sh installs it)";
    // With the installed schemas, where the classes' labels and doap:Project's are.
    const juce::File bundle (Thudlantern::Testing::Built::lv2Bundle);
    const auto run = Thudlantern::Testing::runTool ({ "env", "LV2_PATH=" + bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2",
                                                      lv2info.getFullPathName(), JucePlugin_LV2URI });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto filedUnder = run.output.fromFirstOccurrenceOf ("Class:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    EXPECT_TRUE (filedUnder == "Equaliser Plugin" || filedUnder == "Dynamics Plugin") << filedUnder;
}

// Hosts print the maintainer's address; an empty one reads as the description file's own path.
TEST (Lv2Description, TheMaintainerHasAnAddress)
{
    const auto dsp = bundleFile ("dsp.ttl");
    // On failure, prints up to 200 characters from the maintainer entry on instead of the whole
    // file.
    EXPECT_TRUE (dsp.contains ("\t\tfoaf:mbox <mailto:")) << dsp.fromFirstOccurrenceOf ("doap:maintainer", true, false).substring (0, 200);

    const auto lv2info = installed ("lv2info");
    // The skip comes after the check on the text, which therefore runs even where lv2info is
    // missing.
    if (lv2info == juce::File())
        GTEST_SKIP() << "lv2info is not installed (scripts/install-deps.sh installs it)";
    const juce::File bundle (Thudlantern::Testing::Built::lv2Bundle);
    // LV2_PATH names folders that hold bundles, not a bundle, hence the parent directory. Setting
    // it also keeps installed copies of the plug-in out of the lookup.
    const auto run = Thudlantern::Testing::runTool (
        { "env", "LV2_PATH=" + bundle.getParentDirectory().getFullPathName(), lv2info.getFullPathName(), JucePlugin_LV2URI });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto email = run.output.fromFirstOccurrenceOf ("Author Email:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    EXPECT_TRUE (email.startsWith ("mailto:")) << run.output;
    // An empty "<>" is a relative reference and resolves to the file that contains it, so a path
    // here means the address was lost.
    EXPECT_FALSE (email.contains (bundle.getFullPathName())) << email;
}

// The correction runs after every build of the bundle; on its own output it changes nothing, and
// a description it cannot place is refused whole.
TEST (Lv2Description, CorrectionIsStableAndRefusesWhatItCannotPlace)
{
    namespace lv2 = Thudlantern::Lv2;
    const std::string generated = "plug:hpf\n\ta lv2:Parameter ;\n\tlv2:portProperty lv2:enumeration ;\n"
                                  "\tlv2:scalePoint [\n\t\trdfs:label \"off\" ;\n\t\trdf:value 0 ;\n"
                                  "\t], [\n\t\trdfs:label \"300 Hz\" ;\n\t\trdf:value 1 ;\n\t] .\n\n"
                                  "plug:input_group_2\n\ta pg:InputGroup ;\n\tlv2:symbol \"input_group_2\" .\n\n"
                                  "<https://example.org/plugin>\n\ta lv2:Plugin ;\n\tdoap:maintainer [\n\t\tfoaf:mbox <> ;\n\t] ;\n"
                                  "\tlv2:port [\n\t\tpg:group plug:input_group_2 ;\n\t\tlv2:designation pg:left ;\n"
                                  "\t\tlv2:portProperty lv2:connectionOptional ;\n\t] .\n";
    const lv2::Corrections corrections {
        { { "hpf", { 0.0, 300.0 } } }, "input_group_1", { "input_group_2" }, "someone@example.org", { "lv2:EQPlugin", "lv2:DelayPlugin" }
    };

    const auto once = lv2::correctDspTtl (generated, corrections);
    ASSERT_TRUE (once.ok) << once.error;
    EXPECT_NE (once.text.find ("rdfs:label \"300 Hz\" ;\n\t\trdf:value 300 ;"), std::string::npos);
    EXPECT_EQ (once.text.find ("lv2:portProperty lv2:enumeration"), std::string::npos) << "a parameter is not a port";
    EXPECT_NE (once.text.find ("\t\tlv2:portProperty lv2:connectionOptional ;"), std::string::npos) << "a port keeps its properties";
    EXPECT_NE (once.text.find ("\ta lv2:Plugin , lv2:EQPlugin , lv2:DelayPlugin , doap:Project ;"), std::string::npos);
    EXPECT_NE (once.text.find ("\t\tfoaf:mbox <mailto:someone@example.org> ;"), std::string::npos);
    const auto twice = lv2::correctDspTtl (once.text, corrections);
    ASSERT_TRUE (twice.ok);
    EXPECT_EQ (twice.text, once.text);
    // Classes changed since the last correction replace the old ones.
    auto otherClasses = corrections;
    otherClasses.pluginClasses = { "lv2:DynamicsPlugin" };
    const auto reclassed = lv2::correctDspTtl (once.text, otherClasses);
    EXPECT_NE (reclassed.text.find ("\ta lv2:Plugin , lv2:DynamicsPlugin , doap:Project ;"), std::string::npos) << reclassed.text;
    EXPECT_EQ (reclassed.text.find ("lv2:EQPlugin"), std::string::npos);

    const std::string manifest = "<https://example.org/plugin:preset0>\n\ta pset:Preset ;\n"
                                 "\tstate:state [ <https://example.org/plugin:Program> \"0\"^^xsd:int ; ] .\n\n";
    const auto defined = lv2::correctManifestTtl (manifest, "https://example.org/plugin:Program");
    ASSERT_TRUE (defined.ok) << defined.error;
    EXPECT_NE (defined.text.find ("<https://example.org/plugin:Program>\n\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;"),
               std::string::npos)
        << defined.text;
    EXPECT_EQ (lv2::correctManifestTtl (defined.text, "https://example.org/plugin:Program").text, defined.text);
    EXPECT_FALSE (lv2::correctManifestTtl (manifest, "https://example.org/other:Program").ok) << "a key no preset uses";

    const std::string ui = "<https://example.org/plugin:UI>\n\tlv2:extensionData\n\t\topts:interface ,\n\t\tui:noUserResize ,\n"
                           "\t\tui:resize ;\n\n\tlv2:optionalFeature\n\t\tui:noUserResize ,\n\t\topts:interface ;\n";
    const auto uiOnce = lv2::correctUiTtl (ui);
    EXPECT_EQ (uiOnce.text, "<https://example.org/plugin:UI>\n\tlv2:extensionData\n\t\topts:interface ,\n\t\tui:resize ;\n\n"
                            "\tlv2:optionalFeature\n\t\tui:noUserResize ;\n");
    EXPECT_EQ (lv2::correctUiTtl (uiOnce.text).text, uiOnce.text);

    struct Case
    {
        const char* what;
        lv2::Corrections corrections;
    };
    const Case refused[] = {
        { "a parameter the description lacks", { { { "length", { 10.0, 100.0 } } }, "input_group_1", {}, {}, {} } },
        { "fewer steps than points", { { { "hpf", { 0.0 } } }, "input_group_1", {}, {}, {} } },
        { "more steps than points", { { { "hpf", { 0.0, 20.0, 300.0 } } }, "input_group_1", {}, {}, {} } },
        { "a sidechain group the description lacks", { {}, "input_group_1", { "input_group_3" }, {}, {} } },
    };
    EXPECT_FALSE (lv2::correctDspTtl ("plug:hpf\n\ta lv2:Parameter ;\n", { {}, "input_group_1", {}, {}, {} }).ok) << "no plug-in typed";
    for (const auto& c : refused)
    {
        const auto outcome = lv2::correctDspTtl (generated, c.corrections);
        EXPECT_FALSE (outcome.ok) << c.what;
        EXPECT_FALSE (outcome.error.empty()) << c.what;
    }
}
