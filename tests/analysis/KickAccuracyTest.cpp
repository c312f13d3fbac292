#include "Analysis/Root/NoteMapping.h"
#include "Analysis/Root/PitchTracker.h"
#include "Analysis/Root/RootResult.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Thudlantern;

namespace
{
struct KickCase
{
    double midiNote;    // the tail's note; B0 (23) to A#2 (46) keeps it inside the tracker's 30 to 120 Hz
    double detuneCents; // of the tail against the note
    double sweepRatio;
    double sweepMs;
    double decayMs;
    double clickLevel;
    double noiseLevel;
};

// Every note from B0 to A#2 (B0 maps to C1 a semitone flat), some detuned by 15 cents either way,
// with short and long sweeps and decays, soft and hard clicks.
const KickCase kKicks[] = {
    { 23, 0, 3.0, 20, 400, 0.4, 0.002 },   { 24, 0, 3.0, 15, 350, 0.4, 0.002 }, { 25, 15, 2.5, 25, 300, 0.2, 0.003 },
    { 26, -15, 3.0, 20, 250, 0.4, 0.002 }, { 27, 0, 3.5, 18, 350, 0.6, 0.002 }, { 28, 15, 3.0, 30, 400, 0.4, 0.004 },
    { 29, -15, 3.0, 20, 200, 0.3, 0.002 }, { 30, 0, 2.8, 12, 300, 0.4, 0.002 }, { 31, 15, 3.0, 20, 350, 0.4, 0.002 },
    { 32, -15, 3.0, 25, 500, 0.5, 0.003 }, { 33, 0, 3.2, 20, 300, 0.4, 0.002 }, { 34, 15, 3.0, 15, 250, 0.4, 0.002 },
    { 35, -15, 2.5, 20, 350, 0.2, 0.005 }, { 36, 0, 3.0, 20, 300, 0.4, 0.002 }, { 37, 15, 3.0, 35, 400, 0.4, 0.002 },
    { 38, -15, 3.0, 20, 200, 0.4, 0.002 }, { 39, 0, 2.0, 20, 300, 0.4, 0.002 }, { 40, 15, 3.0, 10, 350, 0.6, 0.002 },
    { 41, -15, 2.0, 15, 300, 0.4, 0.002 }, { 42, 0, 3.0, 20, 450, 0.4, 0.002 }, { 43, 15, 2.5, 20, 300, 0.3, 0.003 },
    { 44, -15, 3.0, 25, 250, 0.4, 0.002 }, { 45, 0, 3.5, 15, 350, 0.5, 0.002 }, { 46, 15, 3.0, 20, 300, 0.4, 0.002 },
};

const double kRates[] = { 44100.0, 48000.0, 96000.0 };
} // namespace

// The whole chain on drum-machine style kicks: the reported note (root and octave) must be the one
// the tail is tuned to, as mapped, for nearly all of them.
TEST (KickAccuracy, DetectedNoteMatchesTheTail)
{
    int total = 0;
    int right = 0;

    for (const double rate : kRates)
    {
        for (const auto& c : kKicks)
        {
            Synthetic::KickShape shape;
            shape.rootHz = Synthetic::midiToHz (c.midiNote + c.detuneCents / 100.0);
            shape.sweepRatio = c.sweepRatio;
            shape.sweepMs = c.sweepMs;
            shape.decayMs = c.decayMs;
            shape.clickLevel = c.clickLevel;
            shape.noiseLevel = c.noiseLevel;

            const auto x = Synthetic::kick (shape, 1.0, rate);
            const auto track = trackPitch (x.data(), static_cast<int> (x.size()), rate);
            const auto result = rootResultFromTrack (track);
            const auto expected = mapFrequencyToNote (shape.rootHz);

            const bool found = result.status <= CalibrationResultForUI::kRootFoundWide;
            const bool correct =
                found && result.rootIndex == expected.rootIndex && result.octIndex == expected.octIndex;

            ++total;
            right += correct ? 1 : 0;

            if (!correct)
                std::printf ("  missed %.2f Hz (%s) at %.0f Hz: status %d, %s, track %.2f Hz\n", shape.rootHz,
                             noteText (expected.rootIndex, expected.octIndex).toRawUTF8(), rate, result.status,
                             found ? noteText (result.rootIndex, result.octIndex).toRawUTF8() : "no note",
                             track.frequency);
        }
    }

    const double accuracy = 100.0 * right / total;
    std::printf ("kick root accuracy: %d of %d (%.1f %%)\n", right, total, accuracy);
    EXPECT_GE (accuracy, 95.0);
}

// The estimator reads sharp, most at the bottom (about +20 cents at 35 Hz, +28 at B0, against +6 at
// 55 Hz), so a low tail tuned well sharp of its note lands past the half-way mark: C#1 30 cents
// sharp is reported as D1. Pinned so that a change to the estimator's bias shows here.
TEST (KickAccuracy, SharpLowTailCrossesIntoTheNextNote)
{
    Synthetic::KickShape shape;
    shape.rootHz = Synthetic::midiToHz (25.3);
    shape.sweepRatio = 2.5;
    shape.sweepMs = 25.0;
    shape.decayMs = 300.0;

    const auto x = Synthetic::kick (shape, 1.0, 48000.0);
    const auto result = rootResultFromTrack (trackPitch (x.data(), static_cast<int> (x.size()), 48000.0));

    ASSERT_LE (result.status, CalibrationResultForUI::kRootFoundWide);
    EXPECT_EQ (noteText (result.rootIndex, result.octIndex), "D1");
    EXPECT_LT (result.tuneSemitones, -0.4f); // just past the half-way mark
}
