/*
 * Checks the arithmetic behind the root note control, the shape triangle and the top row's meters
 * by calling it directly, with no editor, processor or message loop. Most of it is tables of
 * inputs and expected results for functions without memory. LevelBars is the exception: it carries
 * shown and target levels from one update to the next, so its tests depend on call order and pass
 * in both the elapsed seconds and a millisecond time.
 */
#include "Editor/Shape/RootJog.h"
#include "Editor/Shape/ShapeGeometry.h"
#include "Editor/TopRow/TopRowMaths.h"

#include <gtest/gtest.h>

namespace Thudlantern
{
namespace
{
// The rows fit start + ceil(-dy / 10), held to 0..35. Upward is negative: -10 gives one step and
// -10.5 gives ceil(1.05) = 2, while 9 down gives ceil(-0.9) = 0. Rounding up is what makes the
// first pixel count upwards but not downwards.
TEST (RootJogMaths, DragSteps)
{
    struct Case
    {
        int start;
        float dy;
        int index;
    };
    const Case cases[] = {
        { 10, -1.0f, 11 },                                                                               // the first pixel up is a semitone
        { 10, 9.0f, 10 },                                                                                // down needs a full 10 pixels
        { 10, 10.0f, 9 },    { 10, -10.0f, 11 }, { 10, -10.5f, 12 }, { 10, 0.0f, 10 }, { 0, 500.0f, 0 }, // stops at C1
        { 30, -500.0f, 35 },                                                                             // and at B3
    };
    for (const auto& c : cases)
        EXPECT_EQ (Jog::dragIndex (c.start, c.dy), c.index) << c.start << " " << c.dy;
}

// The index is the semitone within the octave plus 12 for each octave above the first: g#3 is 8 +
// 24 = 32. Case and spaces do not matter. Flats, a missing octave and octaves outside 1 to 3 are
// refused.
TEST (RootJogMaths, ParsesTypedNotes)
{
    struct Case
    {
        const char* text;
        int index; // -1: not a note
    };
    const Case cases[] = {
        { "c#2", 13 }, { "B3", 35 }, { "A 1", 9 }, { " g#3 ", 32 }, { "C1", 0 },  { "Bb2", -1 }, { "A4", -1 },
        { "A0", -1 },  { "A", -1 },  { "H2", -1 }, { "", -1 },      { "12", -1 }, { "C#", -1 },
    };
    for (const auto& c : cases)
    {
        // Valid indices start at 0, so -1 can stand for no result.
        const auto parsed = Jog::parseNote (c.text);
        EXPECT_EQ (parsed.value_or (-1), c.index) << c.text;
    }
}

TEST (ShapeGeometry, TriangleFeetAtTheEnds)
{
    const juce::Rectangle<float> box { 0, 0, 130, 64 };
    const float s = 1.0f;
    // Insets: L = 14, R = 116, M = 65, T = 14, B = 50.
    struct Case
    {
        float a, r, attackX, releaseX;
    };
    // At 0 the feet stay a little off the middle, 65 - 2 = 63 and 65 + 10 = 75; at 1 they reach
    // the insets. The mixed rows show that neither foot moves the other, and the apex stays put
    // throughout.
    for (const auto c : { Case { 0, 0, 63, 75 }, Case { 1, 1, 14, 116 }, Case { 0, 1, 63, 116 }, Case { 1, 0, 14, 75 } })
    {
        const auto t = Shape::triangle (box, s, c.a, c.r);
        EXPECT_FLOAT_EQ (t.attackFoot.x, c.attackX);
        EXPECT_FLOAT_EQ (t.releaseFoot.x, c.releaseX);
        EXPECT_EQ (t.apex, juce::Point<float> (65, 14));
        EXPECT_FLOAT_EQ (t.attackFoot.y, 50);
    }
    // The offsets double with the scale (2 to 4, 14 to 28), and the box's own origin of 10 is
    // added.
    const auto doubled = Shape::triangle ({ 10, 10, 260, 128 }, 2.0f, 0, 1);
    EXPECT_FLOAT_EQ (doubled.attackFoot.x, 10 + 130 - 4);
    EXPECT_FLOAT_EQ (doubled.releaseFoot.x, 10 + 260 - 28);
}

TEST (TopRowMaths, PeaksInDecibels)
{
    EXPECT_FLOAT_EQ (TopRow::peakToDb (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (TopRow::peakToDb (0.001f), -48.0f); // -60 dB clamps
    // Zero has no finite decibel value, so it must land on the floor. A peak of 2 is about +6 dB
    // and is held at 0.
    EXPECT_FLOAT_EQ (TopRow::peakToDb (0.0f), -48.0f);
    EXPECT_FLOAT_EQ (TopRow::peakToDb (2.0f), 0.0f);
    EXPECT_FLOAT_EQ (TopRow::barLength (0.0f, 200.0f), 200.0f);
    // The 48 dB range maps linearly onto the length: (-24 + 48) / 48 * 200 = 100.
    EXPECT_FLOAT_EQ (TopRow::barLength (-24.0f, 200.0f), 100.0f);
    EXPECT_FLOAT_EQ (TopRow::barLength (-60.0f, 200.0f), 0.0f);
}

TEST (TopRowMaths, KickRisesFastFallsSlowBassTheOpposite)
{
    // Bars start at the -48 dB floor and approach their target exponentially: after dt the
    // remaining distance is multiplied by exp(-dt / time constant).
    TopRow::LevelBars bars;
    const double dt = 0.025;
    bars.update (dt, 1000, 1.0f, 1.0f, true);
    // One time constant each: 25 ms rise for the kick, 150 ms for the bass.
    EXPECT_NEAR (bars.kickShown, -48.0f * std::exp (-1.0f), 1e-3);
    EXPECT_NEAR (bars.bassShown, -48.0f * std::exp (-25.0f / 150.0f), 1e-3);

    // Another second of full level. The bass is still about 0.05 dB short of 0 after it, so the
    // real tops are stored and used as the start of the fall.
    for (int i = 0; i < 40; ++i)
        bars.update (dt, 1000, 1.0f, 1.0f, true);
    const float kickTop = bars.kickShown, bassTop = bars.bassShown;
    bars.update (dt, 1025, 0.0f, 0.0f, true); // silence arrives as a peak of 0
    // In 25 ms the kick, with 450 ms to fall, drops about 2.6 dB, while the bass, with 25 ms,
    // drops about 30 dB.
    EXPECT_NEAR (bars.kickShown, kickTop + (-48.0f - kickTop) * (1.0f - std::exp (-25.0f / 450.0f)), 1e-3);
    EXPECT_NEAR (bars.bassShown, bassTop + (-48.0f - bassTop) * (1.0f - std::exp (-1.0f)), 1e-3);
}

TEST (TopRowMaths, LevelsDecayTwoHundredMillisecondsAfterTheLastPeak)
{
    TopRow::LevelBars bars;
    bars.update (0.016, 1000, 0.5f, 0.5f, true);
    // A negative peak means nothing new arrived, unlike 0, which is silence. The target is kept up
    // to and including 200 ms after the last real peak and drops to the floor at 201.
    bars.update (0.016, 1200, -1.0f, -1.0f, true); // exactly 200 ms: still held
    EXPECT_GT (bars.kickTarget, -48.0f);
    bars.update (0.016, 1201, -1.0f, -1.0f, true);
    EXPECT_FLOAT_EQ (bars.kickTarget, -48.0f);
    EXPECT_FLOAT_EQ (bars.bassTarget, -48.0f);

    TopRow::LevelBars noSidechain;
    // With the last argument false the kick goes to the floor in spite of its full peak, and the
    // bass is unaffected.
    noSidechain.update (0.016, 1000, 1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ (noSidechain.kickTarget, -48.0f);
    EXPECT_FLOAT_EQ (noSidechain.bassTarget, 0.0f);
}

TEST (TopRowMaths, HeadroomTextAndVisibility)
{
    struct Text
    {
        float v;
        const char* text;
    };
    // The sign follows the rounded value: -0.04 prints as 0.0 without a minus, and 0.05 rounds up
    // to +0.1.
    for (const auto c :
         { Text { 2.44f, "+2.4" }, Text { -0.04f, "0.0" }, Text { -3.46f, "-3.5" }, Text { 0.05f, "+0.1" }, Text { 0.0f, "0.0" } })
        EXPECT_EQ (TopRow::formatHeadroom (c.v), c.text) << c.v;
    EXPECT_EQ (TopRow::formatHeadroom (std::nullopt), juce::String::fromUTF8 ("\xe2\x80\x93"));

    // A baseline that meets every condition. Its age is exactly 500 ms, the oldest still shown, so
    // one more millisecond in the stale row hides the value.
    TopRow::HeadroomInputs ok;
    ok.sidechainChannelCount = 2;
    ok.hostIsPlaying = true;
    ok.lastProcessMs = 5000;
    ok.nowMs = 5500;
    ok.headroomDb = 1.5f;
    EXPECT_EQ (TopRow::headroomValue (ok), 1.5f);

    struct Hidden
    {
        const char* why;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*spoil) (TopRow::HeadroomInputs&);
    };
    const Hidden hidden[] = {
        { "bypassed", [] (TopRow::HeadroomInputs& i) { i.bypassed = true; } },
        { "no sidechain", [] (TopRow::HeadroomInputs& i) { i.sidechainChannelCount = 0; } },
        { "copy", [] (TopRow::HeadroomInputs& i) { i.sidechainIsCopy = true; } },
        { "silent", [] (TopRow::HeadroomInputs& i) { i.sidechainSilent = true; } },
        { "stopped", [] (TopRow::HeadroomInputs& i) { i.hostIsPlaying = false; } },
        { "no block yet", [] (TopRow::HeadroomInputs& i) { i.lastProcessMs = 0; } },
        { "stale", [] (TopRow::HeadroomInputs& i) { i.nowMs = 5501; } },
        { "nan", [] (TopRow::HeadroomInputs& i) { i.headroomDb = std::numeric_limits<float>::quiet_NaN(); } },
    };
    for (const auto& h : hidden)
    {
        // A fresh copy for each row, so one broken condition alone has to hide the value.
        auto in = ok;
        h.spoil (in);
        EXPECT_FALSE (TopRow::headroomValue (in).has_value()) << h.why;
    }
    // The millisecond counter wraps; the difference is unsigned.
    auto wrapped = ok;
    // In 32 bits 0x10 - 0xffffff00 is 0x110, or 272 ms, which is within the limit. A signed or
    // wider difference would not give that age.
    wrapped.lastProcessMs = 0xffffff00u;
    wrapped.nowMs = 0x10u;
    EXPECT_TRUE (TopRow::headroomValue (wrapped).has_value());
}
} // namespace
} // namespace Thudlantern
