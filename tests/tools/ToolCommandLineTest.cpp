// Every tool answers the command line as command-line tools do, and a usage error writes nothing.
#include "support/BuiltPaths.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace
{
namespace Built = Thudlantern::Testing::Built;

// Runs the built command-line tools through runTool and checks exit code, output text and what
// lands in the working folder. The fixture gives each test a fresh temporary folder as working
// directory, so relative names on a command line resolve there. The first test crosses a table of
// tools with a table of cases, whose functions build the arguments from the tool's row and judge
// the output. The second runs fixed command lines for two tools and pins exact exit codes. After
// every run written() must come back empty.
struct Tool
{
    const char* name;
    const char* path;
    // The option without its value must stand last, because the "missing value" case looks for
    // that element in the message. An empty list runs the tool with no arguments, which still has
    // to fail with one line.
    juce::StringArray missingValue;    // an option that takes a value, given without one
    // Empty where the bare command already lacks something: the tool then runs without arguments
    // and must report what is missing.
    juce::StringArray missingArgument; // a line that lacks what the tool cannot run without
};

// The tools run in an empty folder of their own, so anything they write shows up there.
class ToolCommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (dir.createDirectory());
        // The folder has to exist before it can become the working directory, hence the order.
        ASSERT_TRUE (dir.setAsCurrentWorkingDirectory());
    }
    void TearDown() override
    {
        // Step out before deleting: some systems refuse to remove the current directory, and the
        // next test needs one that exists.
        previous.setAsCurrentWorkingDirectory();
        dir.deleteRecursively();
    }

    juce::StringArray written() const
    {
        // Paths are relative to the folder and include subfolders and their contents, so a failed
        // check names exactly what a tool left.
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, true))
            names.add (f.getRelativePathFrom (dir));
        return names;
    }

    // Read while the fixture is constructed, before SetUp changes the directory; reading it later
    // would make TearDown return to the folder it is about to delete.
    const juce::File previous = juce::File::getCurrentWorkingDirectory();
    // googletest builds a new fixture for each test, so the random suffix gives each its own
    // folder, also when test processes run side by side.
    const juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("thudlantern-tool-cli-" + juce::String (juce::Random().nextInt64()));
};

TEST_F (ToolCommandLineTest, HelpVersionAndUsageErrorsOnEveryTool)
{
    const Tool tools[] = {
        { "thudlantern-render", Built::renderTool, { "--bass", "b.wav", "--kick" }, { "--bass", "b.wav", "--kick", "k.wav" } },
        { "thudlantern-display-picture", Built::displayPictureTool, { "-o", "p.png", "--scale" }, { "-o", "p.png" } },
        { "thudlantern-demo-gen", Built::demoGenTool, { "--out" }, {} },
        { "thudlantern-art", Built::artTool, { "--only", "toggle_cube_off", "--out" }, { "--only", "toggle_cube_off" } },
        { "thudlantern-snapshot", Built::snapshotTool, {}, {} },
        { "thudlantern-gallery", Built::galleryTool, {}, {} },
        { "thudlantern-lv2-describe", Built::lv2DescribeTool, {}, {} },
    };

    struct Case
    {
        const char* what;
        std::function<juce::StringArray (const Tool&)> args;
        bool succeeds;
        std::function<bool (const Tool&, const juce::String&)> says;
    };
    // Trimmed first, so a closing newline does not count: "error\n" passes, "a\nb" and blank
    // output fail.
    const auto oneLine = [] (const juce::String& out) { return out.trim().isNotEmpty() && ! out.trim().containsChar ('\n'); };
    const Case cases[] = {
        { "help", [] (const Tool&) { return juce::StringArray { "--help" }; }, true,
          [] (const Tool& t, const juce::String& out) { return out.startsWith ("usage: " + juce::String (t.name)); } },
        // Help wins wherever it stands, also after what would otherwise be an output file.
        { "help after an output",
          [] (const Tool&) {
              return juce::StringArray { "out.png", "-o", "out.png", "--help" };
          },
          true, [] (const Tool& t, const juce::String& out) { return out.startsWith ("usage: " + juce::String (t.name)); } },
        { "version", [] (const Tool&) { return juce::StringArray { "--version" }; }, true,
          [] (const Tool& t, const juce::String& out)
          { return out.trim().matchesWildcard (juce::String (t.name) + " *.*.*", false) && ! out.trim().containsChar ('\n'); } },
        { "unknown option",
          [] (const Tool&) {
              return juce::StringArray { "--bogus", "x.png" };
          },
          false, [=] (const Tool&, const juce::String& out) { return oneLine (out) && out.contains ("--bogus"); } },
        { "missing value", [] (const Tool& t) { return t.missingValue; }, false,
          [=] (const Tool& t, const juce::String& out) {
              // For thudlantern-render the list ends in "--kick", so the output must contain
              // "--kick needs a value". With an empty list there is no option to name, and
              // indexing its last element is skipped.
              return oneLine (out) &&
                     (t.missingValue.isEmpty() || out.contains (t.missingValue[t.missingValue.size() - 1] + " needs a value"));
          } },
        { "missing argument", [] (const Tool& t) { return t.missingArgument; }, false,
          [=] (const Tool&, const juce::String& out) { return oneLine (out) && out.contains ("missing"); } },
    };

    for (const auto& tool : tools)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (tool.name) + ": " + c.what);
            ASSERT_STRNE (tool.path, "");
            juce::StringArray command { tool.path };
            command.addArray (c.args (tool));
            const auto run = Thudlantern::Testing::runTool (command);
            if (c.succeeds)
                EXPECT_EQ (run.exitCode, 0) << run.output;
            else
                EXPECT_GT (run.exitCode, 0) << run.output;
            EXPECT_TRUE (c.says (tool, run.output)) << run.output;
            EXPECT_EQ (written().joinIntoString (", "), "");
            // Cleared after each run so that one case's leftovers are not blamed on the next.
            // Listing the top level is enough, since deleteRecursively takes the contents along.
            for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false))
                f.deleteRecursively();
        }
}

// An option takes the argument after it, so --help and --version there are a forgotten value, not a
// request: one line, a usage error, nothing written. On their own they still win, also after a
// mistake.
TEST_F (ToolCommandLineTest, AnOptionsValueIsNeverReadAsAnotherOption)
{
    struct Case
    {
        const char* what;
        const char* tool;
        juce::StringArray args;
        int exitCode;
        const char* says; // what the output contains
    };
    const auto render = Built::renderTool, picture = Built::displayPictureTool;
    // Position decides the outcome. In "-o --version --version" the first --version is taken as
    // the value of -o, the second stands alone and wins with exit code 0. "-5" starts with a dash
    // yet counts as a value, so the complaint is about its range, not a missing value.
    const Case cases[] = {
        { "version as the output",
          render,
          { "--bass", "b.wav", "--kick", "k.wav", "-o", "--version" },
          2,
          "-o needs a value, not the option \"--version\"" },
        { "help as the kick",
          render,
          { "--bass", "b.wav", "--kick", "--help", "-o", "out.wav" },
          2,
          "--kick needs a value, not the option \"--help\"" },
        { "another option as a value",
          render,
          { "--bass", "--kick", "k.wav", "-o", "out.wav" },
          2,
          "--bass needs a value, not the option \"--kick\"" },
        { "help as the picture",
          picture,
          { "--bass", "b.wav", "--kick", "k.wav", "-o", "-h" },
          2,
          "-o needs a value, not the option \"-h\"" },
        { "a negative number is a value",
          render,
          { "--bass", "b.wav", "--kick", "k.wav", "-o", "out.wav", "--tempo", "-5" },
          2,
          "--tempo expects a positive number" },
        { "help after a mistake", render, { "--bass", "--kick", "k.wav", "--help" }, 0, "usage: thudlantern-render" },
        { "version after a consumed version", render, { "-o", "--version", "--version" }, 0, "thudlantern-render " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray command { c.tool };
        command.addArray (c.args);
        const auto run = Thudlantern::Testing::runTool (command);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        // Only errors are held to one line, as help may run over several.
        if (c.exitCode != 0)
        {
            EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "more than one line: " << run.output;
        }
        // Nothing is cleared between these cases, so a file written by one also fails those after
        // it: the first trace reported is the one to look at.
        EXPECT_EQ (written().joinIntoString (", "), "");
    }
}
} // namespace
