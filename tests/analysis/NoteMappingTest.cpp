/*
 * Checks how a frequency becomes a root index, an octave index and a tuning offset, and how the
 * two indices become a note name. Roots count from C = 0 to B = 11 and octaves from 0 to 2,
 * covering C1 to B3, or MIDI notes 24 to 59. The table covers exact notes, ties, values outside
 * that range and input that is no frequency at all.
 */
#include "Analysis/Root/NoteMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Thudlantern;

namespace
{
double midiToHz (double note) { return 440.0 * std::exp2 ((note - 69.0) / 12.0); }

// A frequency whose note number computes to exactly note + 0.5, so the tie rule is what decides.
double exactHalfway (int note)
{
    const double target = note + 0.5;
    double f = midiToHz (target);

    // midiToHz may land a few representable values off the tie, and plain rounding would then hide
    // the tie rule. This moves one double at a time towards the target, for at most 64 steps. It
    // depends on using the same note formula as the mapping, down to the order of operations.
    for (int i = 0; i < 64 && 12.0 * std::log2 (f / 440.0) + 69.0 != target; ++i)
        f = std::nextafter (f, 12.0 * std::log2 (f / 440.0) + 69.0 < target ? 1e9 : 0.0);

    return f;
}

// The tune is the played note minus the chosen one, in semitones: 33.49 gives A1 and +0.49, while
// 33.51 gives A#1 and -0.49.
struct MappingCase
{
    const char* name;
    double frequency;
    int rootIndex, octIndex;
    float tune;
};
} // namespace

class Mapping : public testing::TestWithParam<MappingCase>
{
};

TEST_P (Mapping, NoteOctaveTune)
{
    const auto& c = GetParam();
    const auto note = mapFrequencyToNote (c.frequency);

    EXPECT_EQ (note.rootIndex, c.rootIndex) << c.name;
    EXPECT_EQ (note.octIndex, c.octIndex) << c.name;
    EXPECT_NEAR (note.tuneSemitones, c.tune, 1e-4f) << c.name;
}

// Beyond the range the tune stops at one semitone: 20 Hz is about note 15.5, some 8.5 semitones
// below C1, yet reads -1. Zero counts as too low and also gives -1, but NaN gives C1 with a tune
// of 0.
INSTANTIATE_TEST_SUITE_P (
    Table, Mapping,
    testing::Values (MappingCase{ "A1", 55.0, 9, 0, 0.0f }, MappingCase{ "C1, lowest note", midiToHz (24), 0, 0, 0.0f },
                     MappingCase{ "B3, highest note", midiToHz (59), 11, 2, 0.0f },
                     MappingCase{ "A#1", midiToHz (34), 10, 0, 0.0f },
                     MappingCase{ "B1 to C2 crosses the octave", midiToHz (36), 0, 1, 0.0f },
                     MappingCase{ "C3", midiToHz (48), 0, 2, 0.0f },
                     MappingCase{ "A1 plus 49 cents", midiToHz (33.49), 9, 0, 0.49f },
                     MappingCase{ "A#1 minus 49 cents", midiToHz (33.51), 10, 0, -0.49f },
                     MappingCase{ "halfway between F#1 and G1: lower wins", exactHalfway (30), 6, 0, 0.5f },
                     MappingCase{ "halfway between B1 and C2: lower wins", exactHalfway (35), 11, 0, 0.5f },
                     MappingCase{ "halfway between A#3 and B3: lower wins", exactHalfway (58), 10, 2, 0.5f },
                     MappingCase{ "B0 clamps to C1, a semitone flat", midiToHz (23), 0, 0, -1.0f },
                     MappingCase{ "20 Hz clamps to C1", 20.0, 0, 0, -1.0f },
                     MappingCase{ "halfway below C1 stays C1", midiToHz (23.5), 0, 0, -0.5f },
                     MappingCase{ "C4 clamps to B3, a semitone sharp", midiToHz (60), 11, 2, 1.0f },
                     MappingCase{ "1 kHz clamps to B3", 1000.0, 11, 2, 1.0f },
                     MappingCase{ "no frequency", 0.0, 0, 0, -1.0f },
                     MappingCase{ "not a number", std::numeric_limits<double>::quiet_NaN(), 0, 0, 0.0f }));

TEST (NoteText, NameThenOctaveNumber)
{
    EXPECT_EQ (noteText (10, 0), "A#1");
    EXPECT_EQ (noteText (0, 0), "C1");
    EXPECT_EQ (noteText (1, 1), "C#2");
    EXPECT_EQ (noteText (9, 0), "A1");
    EXPECT_EQ (noteText (11, 2), "B3");
}
