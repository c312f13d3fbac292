// Runs the built thudlantern-art as a user would: it never replaces a picture unasked, and says
// what went wrong in one line.
#include "support/BuiltPaths.h"
#include "support/FileFixtures.h"
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "support/ToolRun.h"

namespace
{
// The tool's path goes first and each argument stays a string of its own behind it. The returned
// run carries the exit code and the output, which are all the tests judge by.
Thudlantern::Testing::ToolRun runArt (const juce::StringArray& args)
{
    juce::StringArray command { Thudlantern::Testing::Built::artTool };
    command.addArray (args);
    return Thudlantern::Testing::runTool (command);
}

TEST (ArtTool, KeepsAnExistingPictureUnlessForcedAndWritesOneWhenAsked)
{
    const Thudlantern::Testing::TemporaryFolder folder;
    const auto& dir = folder.path;
    ASSERT_TRUE (dir.getChildFile ("quillforge").createDirectory());
    const auto logo = dir.getChildFile ("quillforge/logo_quillforge.svg");
    // The placeholder text is nothing a drawing could contain, so reading the file back tells an
    // untouched picture from a rewritten one.
    ASSERT_TRUE (logo.replaceWithText ("mine"));

    const auto refused = runArt ({ "--out", dir.getFullPathName(), "--only", "logo_quillforge" });
    EXPECT_NE (refused.exitCode, 0);
    // Trimmed first, because the newline that ends the message would otherwise count as a second,
    // empty line. A silent refusal fails here too, as empty text gives 0 lines.
    EXPECT_EQ (juce::StringArray::fromLines (refused.output.trim()).size(), 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("--force")) << refused.output;
    EXPECT_EQ (logo.loadFileAsString(), "mine");

    const auto forced = runArt ({ "--out", dir.getFullPathName(), "--only", "logo_quillforge", "--force" });
    EXPECT_EQ (forced.exitCode, 0) << forced.output;
    // Exit code 0 alone would not prove a write, so the content must now be a real drawing.
    EXPECT_TRUE (logo.loadFileAsString().contains ("viewBox=\"0 0 1024 277.775\""));
}

TEST (ArtTool, UnwritableFolderAndBadArgumentsFailInOneLine)
{
    // A plain file sits at the very path given as the output folder, so no folder can be made
    // there.
    const juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().replaceWithText ("a file where a folder should be"));
    const auto blocked = runArt ({ "--out", blocker.getFile().getFullPathName(), "--only", "toggle_cube_off" });
    EXPECT_NE (blocked.exitCode, 0);
    EXPECT_EQ (juce::StringArray::fromLines (blocked.output.trim()).size(), 1) << blocked.output;

    const auto usage = runArt ({ "--bogus" });
    EXPECT_NE (usage.exitCode, 0);
    EXPECT_TRUE (usage.output.contains ("--bogus")) << usage.output;
}
} // namespace
