#include "demo/DemoSignals.h"
#include "display/DisplayPicture.h"
#include "render/AudioFiles.h"

#include <gtest/gtest.h>

namespace Thudlantern::Display
{
namespace
{
struct DisplayPictureTest : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder;
    PictureRequest request;

    void SetUp() override
    {
        folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory());
        Demo::DemoSettings settings;
        settings.seconds = 3.0;
        request.bass = folder.getChildFile ("bass.wav");
        request.kick = folder.getChildFile ("kick.wav");
        ASSERT_TRUE (Render::writeAudio (request.bass, Demo::makeDemoBass (settings), settings.sampleRate).isEmpty());
        ASSERT_TRUE (Render::writeAudio (request.kick, Demo::makeDemoKick (settings), settings.sampleRate).isEmpty());
    }
    void TearDown() override { folder.deleteRecursively(); }
};

// Pixels of a hue family inside a region: the curves are drawn with an opacity that follows the
// kick's envelope, so the exact colour depends on where in a beat the render ends.
template <typename Test> int countPixels (const juce::Image& image, juce::Rectangle<int> area, Test&& test)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            if (const auto c = image.getPixelAt (x, y); test ((int) c.getRed(), (int) c.getGreen(), (int) c.getBlue()))
                ++n;
    return n;
}

TEST_F (DisplayPictureTest, ARenderLeavesSpectraCarveAndStatusOnTheDisplays)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        request.scale = scale;
        juce::String error;
        const auto picture = renderDisplayPicture (request, error);
        ASSERT_TRUE (picture.isValid()) << error;
        EXPECT_EQ (picture.getWidth(), juce::roundToInt (791 * scale));
        // The plot: the kick's orange and the bass's blue are both there.
        const auto plot = juce::Rectangle<int> (60, 80, 680, 250) * scale;
        const auto orange = [] (int r, int g, int b) { return r > 60 && r > g + 20 && g > b + 5; };
        const auto blue = [] (int r, int, int b) { return b > r + 40; };
        EXPECT_GT (countPixels (picture, plot, orange), 10) << scale;
        EXPECT_GT (countPixels (picture, plot, blue), 100) << scale;
    }
}

TEST_F (DisplayPictureTest, AMissingFileIsOnePlainLine)
{
    request.kick = folder.getChildFile ("nothing.wav");
    juce::String error;
    EXPECT_TRUE (renderDisplayPicture (request, error).isNull());
    EXPECT_TRUE (error.contains ("nothing.wav"));
    EXPECT_FALSE (error.containsChar ('\n'));
}
} // namespace
} // namespace Thudlantern::Display
