#include "demo/DemoSignals.h"
#include "display/DisplayPicture.h"
#include "render/AudioFiles.h"
#include "Editor/Layout/DesignLayout.h"
#include "Editor/Shape/ShapeGeometry.h"
#include "Editor/Window/WindowGeometry.h"
#include "Processor/ParameterIds.h"
#include "Processor/ThudlanternProcessor.h"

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

// The share of points along a flank where the picture has the shape's light grey line, within a
// pixel and a half.
float lineCover (const juce::Image& image, juce::Point<float> from, juce::Point<float> to, float scale)
{
    const int samples = 24;
    int lit = 0;
    for (int i = 2; i < samples - 2; ++i)
    {
        const auto p = from + (to - from) * ((float) i / (float) samples);
        bool found = false;
        const int reach = juce::roundToInt (1.5f * scale);
        for (int dy = -reach; dy <= reach && ! found; ++dy)
            for (int dx = -reach; dx <= reach && ! found; ++dx)
            {
                const auto c = image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy);
                found = c.getBrightness() > 0.55f && std::abs (c.getRed() - c.getBlue()) < 16;
            }
        lit += found ? 1 : 0;
    }
    return (float) lit / (float) (samples - 4);
}

// The window picture draws the attack/release shape with the render's attack and release, not the
// zero/zero triangle of a display nobody polled.
TEST_F (DisplayPictureTest, TheWindowPictureShowsTheAttackAndReleaseShape)
{
    request.settings.set (ParamIds::attack, "30");
    request.settings.set (ParamIds::release, "300");
    request.detectRoot = false;
    ThudlanternProcessor reference;
    auto& tree = reference.getParameterTree();
    const float a = tree.getParameter (ParamIds::attack)->getValueForText ("30");
    const float r = tree.getParameter (ParamIds::release)->getValueForText ("300");
    ASSERT_GT (a, 0.1f);
    ASSERT_GT (r, 0.1f);

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        request.scale = scale;
        juce::String error;
        const auto picture = renderEditorPicture (request, error);
        ASSERT_TRUE (picture.isValid()) << error;
        const auto box = Window::place (Layout::shapeDisplay, scale).toFloat();
        const auto shown = Shape::triangle (box, scale, a, r), idle = Shape::triangle (box, scale, 0.0f, 0.0f);
        EXPECT_GT (lineCover (picture, shown.attackFoot, shown.apex, scale), 0.8f);
        EXPECT_GT (lineCover (picture, shown.apex, shown.releaseFoot, scale), 0.8f);
        // Where the zero/zero triangle's release flank runs, away from the apex, there is no line.
        EXPECT_LT (lineCover (picture, idle.releaseFoot, idle.releaseFoot + (idle.apex - idle.releaseFoot) * 0.5f, scale), 0.3f);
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
