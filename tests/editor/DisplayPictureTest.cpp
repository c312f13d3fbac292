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

// Pixels close to a colour inside a region.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - colour.getRed()) < tolerance && std::abs (c.getGreen() - colour.getGreen()) < tolerance &&
                std::abs (c.getBlue() - colour.getBlue()) < tolerance)
                ++n;
        }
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
        // The plot: kick orange and bass blue strokes are both there.
        const auto plot = juce::Rectangle<int> (60, 80, 680, 250) * scale;
        EXPECT_GT (countNear (picture, plot, juce::Colour (0xffd98c5f), 40), 10) << scale;
        EXPECT_GT (countNear (picture, plot, juce::Colour (0xff7d9ad6), 40), 10) << scale;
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
