/*
 * Feeds hand-picked inputs to the curve model, its helper functions and the status line, and
 * compares the results with worked numbers. The model tests fill one Inputs, call update once per
 * simulated frame and read the public arrays. Smoothing, maxima and holds carry over between
 * updates, so an assertion depends on the frames run before it. Inputs holds raw pointers to
 * buffers the test owns, and a change to such a buffer counts from the next update.
 */
#include "Editor/Curve/CurveModel.h"
#include "Editor/Curve/StatusLine.h"

#include "Analysis/Spectrum/DisplayTilt.h"

#include <gtest/gtest.h>

#include <memory>

namespace Thudlantern::Curve
{
namespace
{
// Several tests leave Inputs::dtSeconds at its default, so that default has to equal this step:
// the first bass frame is compared with attackCoefficient (kFrame).
constexpr double kFrame = 1.0 / 60.0;

TEST (CurveUpdate, ReleaseTimesSwingOncePerOctave)
{
    DisplayArray r {};
    releaseCoefficients (kFrame, r);
    const auto coefficient = [] (double tauMs) { return (float) (1.0 - std::exp (-kFrame * 1000.0 / tauMs)); };
    EXPECT_FLOAT_EQ (r[0], coefficient (450.0));
    // A quarter octave up the sine peaks: the slowest release.
    const int quarter = (int) std::lround (0.25 * (kDisplayPoints - 1) / displayOctaves());
    // The release time is 450 ms times 1 + 0.35 sin, one period per octave: 607.5 at the crest,
    // 292.5 in the trough. Rounding to a bin misses the exact crest, but the sine is flat there,
    // so the error stays within the tolerance.
    EXPECT_NEAR (r[(size_t) quarter], coefficient (607.5), 1e-6);
    const int threeQuarters = (int) std::lround (0.75 * (kDisplayPoints - 1) / displayOctaves());
    EXPECT_NEAR (r[(size_t) threeQuarters], coefficient (292.5), 1e-6);
    EXPECT_FLOAT_EQ (attackCoefficient (kFrame), coefficient (25.0));
}

TEST (CurveUpdate, BassCurveRisesWithTheAttackAndFallsPerBin)
{
    auto bass = std::make_unique<BassCoverFrame>();
    bass->valid = true;
    bass->peak = 1.0f;
    std::fill (std::begin (bass->display), std::end (bass->display), 1.0f);

    CurveModel model;
    CurveModel::Inputs in;
    in.bass = bass.get();
    in.sidechainUsable = true;
    model.update (in);
    EXPECT_FLOAT_EQ (model.bassCurve[100], attackCoefficient (kFrame));
    EXPECT_TRUE (model.bassVisible);

    for (int i = 0; i < 120; ++i)
        model.update (in);
    const float top = model.bassCurve[100];
    bass->valid = false; // an invalid frame is an empty curve
    model.update (in);
    DisplayArray r {};
    releaseCoefficients (kFrame, r);
    // The target is now zero, so one frame leaves 1 - r[j] of the old height. Bins far apart are
    // used because the release time varies along the axis.
    for (size_t j : { 0u, 500u, 1500u })
        EXPECT_NEAR (model.bassCurve[j], top * (1.0f - r[j]), 1e-6) << j;
}

TEST (CurveUpdate, KickIsNormalisedToTheReferencePeak)
{
    // A tilt-weighted magnitude equal to the reference sits at 0.85; 40 dB span the plot.
    const int j = 700;
    // Dividing by the weight cancels the tilt inside kickTarget, so only the ratio to the
    // reference counts: 0.05 / 0.5 is -20 dB, half of the 40 dB span, which gives 0.85 - 0.5 =
    // 0.35.
    const float weight = (float) displayTiltWeight (j);
    EXPECT_NEAR (kickTarget (j, 0.5f / weight, 0.5f), 0.85f, 1e-5);
    EXPECT_NEAR (kickTarget (j, 0.05f / weight, 0.5f), 0.35f, 1e-5);
    EXPECT_FLOAT_EQ (kickTarget (j, 100.0f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ (kickTarget (j, std::numeric_limits<float>::quiet_NaN(), 0.5f), 0.0f);
    EXPECT_FLOAT_EQ (kickTarget (j, 0.0f, 0.5f), 0.0f);
}

TEST (CurveUpdate, KickMaximaKeepTheCurrentAndThePreviousSecond)
{
    std::vector<float> magnitudes (kDisplayPoints, 0.2f);
    CurveModel model;
    CurveModel::Inputs in;
    in.sidechainUsable = true;
    in.referencePeak = 1.0f;
    in.kickMagnitudes = magnitudes.data();
    in.kickFrameIsNew = true;
    in.dtSeconds = 0.0625; // exact in binary, so sixteen frames make the second
    model.update (in);     // t = 0.0625 s
    EXPECT_FLOAT_EQ (model.kickMaxCurrent[10], 0.2f);

    // The count must not outgrow the old capacity: in.kickMagnitudes still holds the pointer taken
    // from data(), and a reallocation would leave it dangling.
    magnitudes.assign (kDisplayPoints, 0.1f);
    for (int i = 0; i < 14; ++i) // t = 0.9375 s: still the first window
        model.update (in);
    EXPECT_FLOAT_EQ (model.kickMaxCurrent[10], 0.2f);

    in.kickFrameIsNew = false; // a frame not new never raises the maxima
    model.update (in);         // t = 1.0 s: the window rolls over
    // The roll-over moves the finished maximum to the previous window and empties the current one.
    // This frame adds nothing, which is why the current maximum reads 0 and not 0.1.
    EXPECT_FLOAT_EQ (model.kickMaxPrevious[10], 0.2f);
    EXPECT_FLOAT_EQ (model.kickMaxCurrent[10], 0.0f);

    in.kickFrameIsNew = true;
    for (int i = 0; i < 16; ++i)
        model.update (in);
    EXPECT_FLOAT_EQ (model.kickMaxPrevious[10], 0.1f);

    // Without a usable sidechain nothing is normalised or collected.
    in.sidechainUsable = false;
    magnitudes.assign (kDisplayPoints, 0.9f);
    model.update (in);
    EXPECT_LT (model.kickMaxCurrent[10], 0.9f);
}

TEST (CurveUpdate, CoverageNeedsBothSpectraAndAFlash)
{
    auto bass = std::make_unique<BassCoverFrame>();
    bass->valid = true;
    bass->peak = 1.0f;
    std::fill (std::begin (bass->linear), std::end (bass->linear), 0.1f);
    std::fill (std::begin (bass->display), std::end (bass->display), 0.5f);
    // Kick as loud as the bass after its +20 dB: full masking (3 dB) at every bin.
    std::vector<float> magnitudes (kDisplayPoints, 1.0f);

    CurveModel model;
    CurveModel::Inputs in;
    in.sidechainUsable = true;
    in.bass = bass.get();
    in.kickMagnitudes = magnitudes.data();
    in.kickFrameIsNew = true;
    in.referencePeak = 1.0f;
    in.capturedKickValid = true;
    in.duckAmount = 1.0f;
    in.carve.depth = 0.0f; // no carve: bass and kick stay equal
    for (int i = 0; i < 30; ++i)
        model.update (in);
    // The bass's 0.1 raised by 20 dB, a factor of ten, equals the kick's 1.0. Two equal powers sum
    // to 10 log10 (1 + 1) = 3.0103 dB above one of them.
    EXPECT_NEAR (model.masking[1000], 3.0103f, 1e-3);
    EXPECT_NEAR (model.relativeLevel[1000], 1.0f, 1e-4);
    EXPECT_TRUE (model.overlapVisible);
    EXPECT_GT (model.coverage[1000], 0.9f);

    // Without a captured kick there is nothing to overlap: the coverage falls.
    in.capturedKickValid = false;
    const float before = model.coverage[1000];
    model.update (in);
    EXPECT_LT (model.coverage[1000], before);
}

TEST (CurveUpdate, HeldEnvelopeFlashesOnlyWhileRisingThenHolds80Ms)
{
    CurveModel model;
    CurveModel::Inputs in;
    in.sidechainUsable = true;
    in.duckAmount = 1.0f;
    std::uint32_t now = 1000;
    for (int i = 0; i < 30; ++i)
    {
        in.nowMs = now += 16;
        model.update (in);
    }
    EXPECT_TRUE (model.flash);
    const float peak = model.heldEnvelope;

    in.duckAmount = 0.0f;
    in.nowMs = now += 16;
    model.update (in);
    EXPECT_TRUE (model.flash); // the latch keeps it until a paint clears it
    // The test plays the part of the paint here; without this the latch would keep flash true
    // through the next update as well.
    model.flashLatch = false;
    in.nowMs = now += 16;
    model.update (in);
    EXPECT_FALSE (model.flash);
    EXPECT_FLOAT_EQ (model.heldEnvelope, peak); // still inside the 80 ms
    // Full ducking was last fed in at 1480 ms. The check above ran at 1512, only 32 ms later; this
    // step reaches 1576, 96 ms later, so the hold has run out and the held value drops to the live
    // envelope.
    in.nowMs = now += 64;
    model.update (in);
    EXPECT_FLOAT_EQ (model.heldEnvelope, model.envelope);
}

TEST (CurveUpdate, BlurAveragesOverTheBinsThatExist)
{
    EXPECT_EQ (coverageBlurRadius(), 18);
    DisplayArray v {}, scratch {};
    v.fill (1.0f);
    // At bin 0 a radius of 18 finds 19 of its 37 bins. Dividing by 37 would give 0.51 after one
    // pass; dividing by the bins found keeps 1.
    boxBlur3 (v, scratch, 18);
    EXPECT_FLOAT_EQ (v[0], 1.0f); // no darkening at the ends
    EXPECT_FLOAT_EQ (v[2047], 1.0f);
    v.fill (0.0f);
    v[1000] = 1.0f;
    boxBlur3 (v, scratch, 18);
    double sum = 0;
    for (float x : v)
        sum += x;
    // Bin 1000 is far from both ends, so the full 37 bins are there for each average and the
    // impulse keeps its total.
    EXPECT_NEAR (sum, 1.0, 1e-5);
    EXPECT_GT (v[1000], v[1010]);
    EXPECT_FLOAT_EQ (v[1000 - 55], 0.0f); // three radii of 18 reach 54 bins
}

TEST (CurveUpdate, DisplayedDepthJumpsUpAndFallsWith120Ms)
{
    CurveModel model;
    model.advanceDisplayedDepth (12.0f, 0);
    model.advanceDisplayedDepth (6.0f, 120);
    EXPECT_NEAR (model.displayedDepth, 6.0f + 6.0f * std::exp (-1.0f), 1e-4);
    model.advanceDisplayedDepth (10.0f, 130);
    EXPECT_FLOAT_EQ (model.displayedDepth, 10.0f);
    model.advanceDisplayedDepth (0.0f, 2000);
    // An exponential fall alone would leave a small remainder, and EXPECT_FLOAT_EQ allows just 4
    // ULPs around zero, so the depth has to land exactly on its target.
    EXPECT_FLOAT_EQ (model.displayedDepth, 0.0f);
}

TEST (StatusLine, PriorityTable)
{
    struct Case
    {
        int state;
        bool autoStarted, usable, silent;
        const char* message;
        const char* expected;
    };
    // The rows combine conditions that compete for the line, which fixes their order: recognition
    // beats a missing sidechain, that beats listening, listening beats silence, silence beats a
    // message, and a message beats the plain active text.
    const Case cases[] = {
        { 2, false, true, false, "", "ROOT RECOGNITION IN PROGRESS" }, { 4, false, false, true, "x", "ROOT RECOGNITION IN PROGRESS" },
        { 1, false, true, true, "x", "LISTENING FOR KICK (2s)" },      { 1, false, false, false, "", "NO SIDECHAIN SELECTED" },
        { 3, true, false, false, "", "NO SIDECHAIN SELECTED" }, // an automatic capture says nothing
        { 1, true, true, true, "x", "NO SIDECHAIN INPUT SIGNAL" },     { 0, false, true, false, "ROOT A1 (80%)", "ROOT A1 (80%)" },
        { 0, false, true, false, "", "SIDECHAIN INPUT ACTIVE" },
    };
    for (const auto& c : cases)
    {
        StatusInputs in { c.state, c.autoStarted, 2, c.usable, c.silent, c.message };
        EXPECT_EQ (statusLine (in), c.expected) << c.state << c.autoStarted << c.usable << c.silent;
    }
}

TEST (StatusLine, FittingTriesTrackingThenShrinksToHalfAtMost)
{
    // Width proportional to height × characters × (1 + tracking).
    const auto widthOf = [] (const juce::String& t, float h, float k) { return (float) t.length() * h * 0.5f * (1.0f + k); };
    const juce::String two = "NO CLEAR PUNCH\nSUB +1 OCTAVE";
    // Joined with a comma the text has 29 characters, so its width at full size without tracking
    // is 29 × 18 × 0.5 = 261.
    const float natural = widthOf ("NO CLEAR PUNCH, SUB +1 OCTAVE", 18.0f, 0.0f);

    auto fit = fitStatus (two, natural * 1.05f, 1.0f, widthOf);
    EXPECT_EQ (fit.text, "NO CLEAR PUNCH, SUB +1 OCTAVE");
    EXPECT_FLOAT_EQ (fit.fontHeight, 18.0f);
    EXPECT_FLOAT_EQ (fit.tracking, 0.04f);

    fit = fitStatus (two, natural * 1.015f, 1.0f, widthOf);
    EXPECT_FLOAT_EQ (fit.tracking, 0.01f);

    fit = fitStatus (two, natural * 0.9f, 1.0f, widthOf);
    EXPECT_FLOAT_EQ (fit.tracking, 0.0f);
    EXPECT_LT (fit.fontHeight, 18.0f);
    EXPECT_LE (widthOf (fit.text, fit.fontHeight, 0.0f), natural * 0.9f);
    // One step of 0.225 larger would overflow, so the height found, about 16.2, is the largest
    // step that fits.
    EXPECT_GT (widthOf (fit.text, fit.fontHeight + 18.0f * 0.0125f, 0.0f), natural * 0.9f);

    fit = fitStatus (two, 1.0f, 2.0f, widthOf); // nothing fits: half the size
    // At scale 2 the full height is 36, so shrinking stops at 18 although the text is still far
    // too wide.
    EXPECT_FLOAT_EQ (fit.fontHeight, 18.0f);
}
} // namespace
} // namespace Thudlantern::Curve
