// Every component of the window paints right for any clip. A host paints the window whole once and
// afterwards only the areas its components ask to repaint; what the window shows then must be what
// a whole paint of the same moment shows, at any scale and on any screen density.
#include "Editor/ThudlanternEditor.h"
#include "Editor/TopRow/TopRowMaths.h"
#include "Editor/Window/UiSettings.h"
#include "Processor/ParameterIds.h"
#include "support/ProcessorHarness.h"
#include "support/RecordingWindow.h"
#include "support/RunningRender.h"
#include "support/WindowPainting.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
using Testing::largestChannelDifference;
using Testing::paintAreas;
using Testing::paintWhole;
using Testing::windowPicture;

// A window open on a processor that plays a bass under kicks, stepped frame by frame as the
// window's vertical blanks and 20 Hz timer would step it.
struct PlayingWindow
{
    Testing::RunningRender render;
    ThudlanternEditor editor { render.processor, { juce::File(), {}, false } };
    double t = 0;
    int frames = 0;

    explicit PlayingWindow (float scale)
    {
        const auto size = windowSizeForScale (scale);
        editor.setSize (size.width, size.height);
    }

    void frame()
    {
        render.frame();
        editor.blanks().blankAt (t += 1.0 / 60.0);
        if (++frames % 3 == 0)
            editor.timerCallback();
    }

    bool everythingShows()
    {
        const auto& curves = editor.getCurveDisplay().model();
        return editor.getStatusRow().headroomText() != TopRow::formatHeadroom (std::nullopt) && curves.kickVisible && curves.bassVisible;
    }

    // Plays until the headroom reads a number and both spectra are up, then a little into a beat.
    bool play()
    {
        for (int i = 0; i < 900 && ! everythingShows(); ++i)
            frame();
        for (int i = 0; i < 10; ++i)
            frame();
        return everythingShows();
    }
};

// An edge drawn under a smaller clip may land a level or two apart where the framework's rasterizer
// cuts its scan lines at the clip; a colour left over from another part of a paint is far more.
constexpr int kRounding = 2;

struct Area
{
    juce::String what;
    juce::Rectangle<int> bounds; // in the window's coordinates
};

// Every visible component's own area: what it asks for when it repaints itself.
void collectComponents (juce::Component& window, juce::Component& c, std::vector<Area>& areas)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible())
            continue;
        areas.push_back (
            { juce::String (typeid (*child).name()) + " " + child->getName(), window.getLocalArea (child, child->getLocalBounds()) });
        collectComponents (window, *child, areas);
    }
}

juce::Rectangle<int> inWindow (juce::Component& window, juce::Component& c, juce::Rectangle<int> r) { return window.getLocalArea (&c, r); }

// Any area painted again over a whole paint, with nothing changed in between, leaves the picture
// as it was: no part of a paint may rely on what another part of it set up.
TEST (WindowRepaint, AnyAreaPaintedAgainOverTheWholeWindowLeavesItAsItWas)
{
    for (const float scale : { 1.0f, 0.8f })
    {
        PlayingWindow window (scale);
        ASSERT_TRUE (window.play()) << "the headroom and both spectra show";
        auto& editor = window.editor;
        auto& row = editor.getStatusRow();
        auto& curve = editor.getCurveDisplay();

        std::vector<Area> areas {
            { "headroom block", inWindow (editor, row, row.headroomArea()) },
            { "level bars", inWindow (editor, row, row.barsArea()) },
            { "headroom block and bars", inWindow (editor, row, row.headroomArea().getUnion (row.barsArea())) },
            { "curve plot", inWindow (editor, curve, curve.plotArea()) },
        };
        collectComponents (editor, editor, areas);

        // Whole densities only: at a fractional one a pixel on the edge between two components belongs
        // to both, and a clip that ends at that edge leaves the neighbour out.
        for (const float density : { 1.0f, 2.0f })
        {
            auto whole = windowPicture (editor, density);
            paintWhole (editor, whole, density); // fills the pictures the window keeps
            paintWhole (editor, whole, density);
            {
                auto again = windowPicture (editor, density);
                paintWhole (editor, again, density);
                ASSERT_EQ (largestChannelDifference (again, whole), 0) << "a whole paint repeats itself";
            }
            for (const auto& area : areas)
            {
                SCOPED_TRACE ("scale " + juce::String (scale) + ", density " + juce::String (density) + ": " + area.what + " " +
                              area.bounds.toString());
                auto repainted = whole.createCopy();
                paintAreas (editor, repainted, area.bounds, density);
                EXPECT_LE (largestChannelDifference (repainted, whole), kRounding);
            }
        }
    }
}

// While the window plays and the user changes things, the host repaints only what the components
// ask for; at the end the window shows what a whole paint shows.
TEST (WindowRepaint, AWindowRepaintedWhereAskedLooksAsAWholePaint)
{
    namespace id = ParamIds;
    PlayingWindow playing (1.0f);
    auto& editor = playing.editor;
    auto& processor = playing.render.processor;
    ASSERT_TRUE (playing.play()) << "the headroom and both spectra show";

    Testing::RecordingWindow window (editor);
    const float densities[] = { 1.0f, 2.0f };
    std::vector<juce::Image> shown;
    for (const float density : densities)
    {
        shown.push_back (windowPicture (editor, density));
        paintWhole (editor, shown.back(), density);
    }
    window.takeAskedAreas();

    // What the user does while it plays, at these frames.
    const std::vector<std::pair<int, std::function<void()>>> actions {
        { 10, [&] { Testing::setPlain (processor, id::depth, 9.0f); } },   // a knob and the carve
        { 25, [&] { Testing::setPlain (processor, id::attack, 40.0f); } }, // a knob and the shape
        { 40, [&] { Testing::setPlain (processor, id::root, 7.0f); } },    // the root's name and frequency
        { 55, [&] { processor.toggleBypass(); } },                         // the buttons, the fading colours
        { 90, [&] { processor.toggleBypass(); } },
        { 100, [&] { Testing::setPlain (processor, id::releaseSync, 1.0f); } }, // a toggle and the release knob
    };
    for (int frame = 0; frame < 140; ++frame)
    {
        for (const auto& [at, act] : actions)
            if (at == frame)
                act();
        playing.frame();
        const auto asked = window.takeAskedAreas();
        for (size_t i = 0; i < shown.size(); ++i)
            paintAreas (editor, shown[i], asked, densities[i]);
    }
    for (size_t i = 0; i < shown.size(); ++i)
    {
        SCOPED_TRACE ("density " + juce::String (densities[i]));
        auto whole = windowPicture (editor, densities[i]);
        paintWhole (editor, whole, densities[i]);
        EXPECT_LE (largestChannelDifference (shown[i], whole), kRounding);
    }
}
} // namespace
} // namespace Thudlantern
