/*
 * Checks the text form of a kick snapshot: what the encoder writes, and which texts the decoder
 * turns back into a frame or refuses with an empty optional. Most inputs start from one valid
 * sample frame, which is altered before encoding or has its text damaged afterwards. Payloads with
 * a wrong count or size are written by hand instead, since the encoder takes a whole frame.
 */
#include "Analysis/Snapshot/KickSnapshotCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
using namespace Thudlantern;

// Bins run from 0 to 1 and neighbours differ, so a shifted or swapped bin shows up in a round
// trip: bin 1 is 37 / 999, bin 27 is 999 / 999 = 1 and bin 28 falls back to 36 / 999.
std::unique_ptr<KickSpectrumFrame> sampleFrame()
{
    auto frame = std::make_unique<KickSpectrumFrame>();
    for (int i = 0; i < kDisplayPoints; ++i)
        frame->bins[i] = (float) ((i * 37) % 1000) / 999.0f;
    frame->peak = 1234.5f;
    frame->valid = true;
    return frame;
}

// The first float is read as the peak and the rest as bins. At 0.5 they are all acceptable values,
// so a refusal comes from the count or the size.
juce::String encodeBytes (std::initializer_list<std::pair<int, int>> intsThenFloatCount)
{
    // Builds a payload of one int32 followed by a number of float32 values.
    juce::MemoryOutputStream stream;
    for (auto [count, floats] : intsThenFloatCount)
    {
        stream.writeInt (count);
        for (int n = 0; n < floats; ++n)
            stream.writeFloat (0.5f);
    }
    return juce::Base64::toBase64 (stream.getData(), stream.getDataSize());
}

TEST (KickSnapshotCodec, EncodesToFixedLengthBase64AndRoundTrips)
{
    const auto frame = sampleFrame();
    const auto text = encodeKickSnapshot (*frame);
    // 8200 bytes make 2733 groups of three with one byte left over, so 2734 groups of four
    // characters, the last one padded.
    EXPECT_EQ (text.length(), 10936);
    EXPECT_TRUE (text.endsWith ("="));

    const auto decoded = decodeKickSnapshot (text);
    ASSERT_TRUE (decoded.has_value());
    EXPECT_TRUE (decoded->valid);
    EXPECT_EQ (decoded->peak, frame->peak);
    EXPECT_TRUE (std::equal (frame->bins, frame->bins + kDisplayPoints, decoded->bins));
}

TEST (KickSnapshotCodec, LayoutIsLittleEndianCountPeakBins)
{
    const auto text = encodeKickSnapshot (*sampleFrame());
    juce::MemoryOutputStream bytes;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (bytes, text));
    // 4 bytes of count, 4 of peak and 2048 bins of 4 bytes each.
    ASSERT_EQ (bytes.getDataSize(), 8200u);
    const auto* raw = static_cast<const unsigned char*> (bytes.getData());
    EXPECT_EQ (raw[0], 0x00); // 2048 = 0x00000800, least significant byte first
    EXPECT_EQ (raw[1], 0x08);
    EXPECT_EQ (raw[2], 0x00);
    EXPECT_EQ (raw[3], 0x00);
}

// 2049 floats are the peak and 2048 bins; the 3 more leave 12 bytes that the decoder must ignore.
TEST (KickSnapshotCodec, AcceptsExtraTrailingBytes) { EXPECT_TRUE (decodeKickSnapshot (encodeBytes ({ { 2048, 2049 + 3 } })).has_value()); }

struct RejectCase
{
    const char* name;
    juce::String text;
};

class KickSnapshotCodecRejects : public testing::TestWithParam<RejectCase>
{
};

TEST_P (KickSnapshotCodecRejects, GivesNoSnapshot) { EXPECT_FALSE (decodeKickSnapshot (GetParam().text).has_value()) << GetParam().name; }

juce::String validText() { return encodeKickSnapshot (*sampleFrame()); }

// Changes the peak and one bin of the valid frame. The bin index is not checked, so it must lie in
// 0 to kDisplayPoints - 1.
juce::String textWith (float peak, int bin, float binValue)
{
    auto frame = sampleFrame();
    frame->peak = peak;
    frame->bins[(size_t) bin] = binValue;
    return encodeKickSnapshot (*frame);
}

// Finite but absurd: every bin and the peak at the same huge value.
juce::String textOfHugeValues (float value)
{
    auto frame = sampleFrame();
    std::fill (frame->bins, frame->bins + kDisplayPoints, value);
    frame->peak = value;
    return encodeKickSnapshot (*frame);
}

INSTANTIATE_TEST_SUITE_P (
    Forms, KickSnapshotCodecRejects,
    testing::Values (RejectCase { "empty", {} }, RejectCase { "one value short", encodeBytes ({ { 2048, 2048 } }) },
                     RejectCase { "truncated text", validText().substring (0, 10932) },
                     RejectCase { "length not a multiple of four", validText().dropLastCharacters (1) },
                     RejectCase { "count 2047", encodeBytes ({ { 2047, 2049 } }) }, RejectCase { "count 0", encodeBytes ({ { 0, 2049 } }) },
                     RejectCase { "count only", encodeBytes ({ { 2048, 0 } }) },
                     RejectCase { "bad character", validText().replaceSection (100, 1, "*") },
                     RejectCase { "whitespace", validText().replaceSection (100, 1, " ") },
                     RejectCase { "url-safe alphabet", validText().replaceCharacter ('+', '-').replaceCharacter ('/', '_') },
                     RejectCase { "infinite peak", textWith (std::numeric_limits<float>::infinity(), 0, 0.5f) },
                     RejectCase { "NaN peak", textWith (std::numeric_limits<float>::quiet_NaN(), 0, 0.5f) },
                     RejectCase { "NaN in the last bin", textWith (1.0f, kDisplayPoints - 1, std::numeric_limits<float>::quiet_NaN()) },
                     RejectCase { "negative infinity in a bin", textWith (1.0f, 700, -std::numeric_limits<float>::infinity()) },
                     // Finite numbers no capture gives: the reference peak they make is infinite, or
                     // scales every later kick curve out of sight.
                     RejectCase { "peak and bins 1e30", textOfHugeValues (1.0e30f) },
                     RejectCase { "largest float everywhere", textOfHugeValues (std::numeric_limits<float>::max()) },
                     RejectCase { "peak above the largest a capture gives", textWith (2.0e8f, 0, 0.5f) },
                     RejectCase { "peak zero", textWith (0.0f, 0, 0.5f) },
                     RejectCase { "negative peak", textWith (-5.0f, 0, 0.5f) },
                     RejectCase { "denormal peak", textWith (1.0e-40f, 0, 0.5f) },
                     RejectCase { "a bin above the peak", textWith (1.0f, 900, 1.5f) },
                     RejectCase { "a negative bin", textWith (1.0f, 900, -0.01f) }));

// The ends of what a capture can hold still load.
TEST (KickSnapshotCodec, AcceptsTheExtremesACaptureCanGive)
{
    // The sample bins already reach 1, and bin 0 is 0, so both ends of the bin range are accepted
    // along with each peak limit.
    for (const float peak : { kSmallestSnapshotPeak, kLargestSnapshotPeak })
        EXPECT_TRUE (decodeKickSnapshot (textWith (peak, 0, 0.0f)).has_value()) << peak;
}
} // namespace
