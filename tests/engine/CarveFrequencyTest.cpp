/*
 * Checks how a root, octave and tuning offset become a frequency in hertz, and how a width becomes
 * a filter Q.
 */
#include "Engine/CarveFrequency.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Thudlantern
{
namespace
{
struct NoteCase
{
    const char* name;
    int root;
    int octave;
    float tune;
    float expectedHz;
    float tolerance;
};

std::ostream& operator<< (std::ostream& os, const NoteCase& c) { return os << c.name; }

class CarveFrequencyCases : public ::testing::TestWithParam<NoteCase> {};

TEST_P (CarveFrequencyCases, MapsNoteToFrequency)
{
    const auto& c = GetParam();
    EXPECT_NEAR (carveFrequencyHz (c.root, c.octave, c.tune), c.expectedHz, c.tolerance);
}

// Roots count semitones up from C and octave 0 starts at C1, so root 9 there is A1, held to
// exactly 55 Hz by its zero tolerance. Root 20 and octave 7 clamp to 11 and 2, which is B3.
INSTANTIATE_TEST_SUITE_P (Notes, CarveFrequencyCases,
    ::testing::Values (
        NoteCase { "A1_exact", 9, 0, 0.0f, 55.0f, 0.0f },
        NoteCase { "C2_default", 0, 1, 0.0f, 65.40639f, 1.0e-4f },
        NoteCase { "C2_plus_half_semitone", 0, 1, 0.5f, 67.32f, 0.01f },
        NoteCase { "lowest_C1_minus_one", 0, 0, -1.0f, 30.8677f, 1.0e-3f },
        NoteCase { "highest_B3_plus_one", 11, 2, 1.0f, 261.6256f, 1.0e-3f },
        NoteCase { "out_of_range_indices_clamp", 20, 7, 0.0f, 246.9417f, 1.0e-3f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (CarveQ, WidthRunsFromNarrowToWide)
{
    // All three points lie on the line Q = 8.5 - width.
    EXPECT_FLOAT_EQ (carveQ (0.5f), 8.0f);
    EXPECT_FLOAT_EQ (carveQ (8.0f), 0.5f);
    EXPECT_FLOAT_EQ (carveQ (4.25f), 4.25f);
}
} // namespace
} // namespace Thudlantern
