#include "ArtSet.h"
#include "LiteralGroove.h"

#include <gtest/gtest.h>

namespace
{
// The committed pictures are the art tool's output: drawing them again gives the same pictures,
// so an edit to the drawing code or the layout numbers cannot leave stale artwork behind.
class Artwork : public ::testing::TestWithParam<juce::String>
{
};

TEST_P (Artwork, CommittedFileIsWhatTheToolDraws)
{
    const auto name = GetParam();
    const auto committed = juce::File (THUDLANTERN_ASSETS_DIR).getChildFile (name);
    ASSERT_TRUE (committed.existsAsFile()) << committed.getFullPathName();
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (committed.loadFileAsData (onDisk));
    const auto drawn = Art::drawArt (name);
    ASSERT_GT (drawn.getSize(), 0u);

    if (name.endsWith (".svg"))
    {
        EXPECT_EQ (drawn.toString(), onDisk.toString()) << name << ": run thudlantern-art --out Assets --force";
        return;
    }
    const auto fresh = juce::ImageFileFormat::loadFrom (drawn.getData(), drawn.getSize());
    const auto stored = juce::ImageFileFormat::loadFrom (onDisk.getData(), onDisk.getSize());
    ASSERT_TRUE (fresh.isValid() && stored.isValid());
    // A compiler's float rounding may move a channel by a step; anything more is a real change.
    EXPECT_LE (LiteralGroove::maxChannelDifference (fresh, stored), 2) << name << ": run thudlantern-art --out Assets --force";
}

std::vector<juce::String> pictureNames()
{
    const auto names = Art::artFileNames();
    return { names.begin(), names.end() };
}

INSTANTIATE_TEST_SUITE_P (AllPictures, Artwork, ::testing::ValuesIn (pictureNames()),
                          [] (const auto& info) { return info.param.replaceCharacters ("/.", "__").toStdString(); });
} // namespace
