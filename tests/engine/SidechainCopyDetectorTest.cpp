/*
 * Checks the detector that tells a real sidechain from a copy of the main input by correlating the
 * two. Blocks are fed in sequence and two results are watched: the usable flag returned per block,
 * and isCopy(), which follows more slowly. The verdict depends on earlier blocks, so tests that
 * need a settled state run some blocks first on the same detector. The last test checks the
 * correlation sums bit for bit against a plain reference.
 */
#include "Engine/SidechainCopyDetector.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <vector>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;
using Channels = std::vector<std::vector<float>>;

// Runs the detector block by block; returns the usable flag of every block.
std::vector<bool> runBlocks (SidechainCopyDetector& detector, const Channels& main, const Channels& side, int blockSize)
{
    std::vector<bool> usable;
    const int length = static_cast<int> (main[0].size());
    // A remainder shorter than a block is dropped, so every call gets the full block size.
    for (int start = 0; start + blockSize <= length; start += blockSize)
    {
        std::vector<const float*> m, s;
        for (const auto& c : main)
            m.push_back (c.data() + start);
        for (const auto& c : side)
            s.push_back (c.data() + start);
        usable.push_back (detector.processBlock (m.data(), static_cast<int> (m.size()), s.data(), static_cast<int> (s.size()), blockSize));
    }
    return usable;
}

Channels stereoBass (int length)
{
    // The two channels differ, so comparing the wrong pair would lower the correlation.
    return { Testing::sine (55.0, 0.5, kRate, length), Testing::sine (82.0, 0.4, kRate, length, 0.7) };
}

struct CopyCase
{
    int blockSize;
    size_t blocksUntilCopyFlag; // 3 blocks and 100 ms (4800 samples)
};

std::ostream& operator<< (std::ostream& os, const CopyCase& c) { return os << c.blockSize << "-sample blocks"; }

class CopyRecognition : public ::testing::TestWithParam<CopyCase> {};

TEST_P (CopyRecognition, ExactCopyIsUnusableAtOnceAndFlaggedAfterHold)
{
    const auto [blockSize, blocksUntilFlag] = GetParam();
    SidechainCopyDetector detector;
    detector.prepare (kRate);
    EXPECT_EQ (detector.holdSamples(), 4800);

    const auto bass = stereoBass (blockSize * 12);
    const float* main[2];

    for (size_t block = 1; block <= 12; ++block)
    {
        for (size_t c = 0; c < 2; ++c)
            main[c] = bass[c].data() + (block - 1) * static_cast<size_t> (blockSize);

        // The same pointers serve as main and sidechain. Before any verdict exists a copy must
        // already be refused, although isCopy() is still false.
        EXPECT_FALSE (detector.processBlock (main, 2, main, 2, blockSize)) << "block " << block;
        // With 512 samples, nine blocks give 4608 and ten give 5120, so time decides. At 4800 one
        // block is long enough, but three are still required.
        EXPECT_EQ (detector.isCopy(), block >= blocksUntilFlag) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, CopyRecognition,
                          ::testing::Values (CopyCase { 512, 10 }, CopyCase { 4800, 3 }, CopyCase { 8192, 3 }));

TEST (SidechainCopyDetector, DistinctKickIsUsableFromTheFirstBlock)
{
    const int length = 4096;
    const auto bass = stereoBass (length);
    // Kick correlated at about 0.9 with the bass: still a separate signal.
    Channels kick = bass;
    // The added tone is weaker than the bass, which keeps the correlation high yet clearly below
    // the copy threshold.
    const auto other = Testing::sine (140.0, 0.25, kRate, length);
    for (auto& channel : kick)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] += other[i];

    SidechainCopyDetector detector;
    detector.prepare (kRate);
    const auto usable = runBlocks (detector, bass, kick, 512);
    EXPECT_TRUE (usable.front());
    EXPECT_TRUE (detector.isDecided());
    EXPECT_LT (detector.lastCorrelation(), 0.999);
    EXPECT_GT (detector.lastCorrelation(), 0.8);
}

TEST (SidechainCopyDetector, ChangeOfVerdictWaitsThreeBlocksAndHoldTime)
{
    const int blockSize = 1024; // 5 blocks reach 4800 samples
    const auto bass = stereoBass (blockSize * 20);
    const Channels kick = { Testing::sine (140.0, 0.5, kRate, blockSize * 20), Testing::sine (140.0, 0.5, kRate, blockSize * 20) };

    SidechainCopyDetector detector;
    detector.prepare (kRate);
    // Settles the verdict on usable first, so the copy that follows has to overturn it.
    ASSERT_TRUE (runBlocks (detector, bass, kick, blockSize).back());

    const auto usable = runBlocks (detector, bass, bass, blockSize);
    // Four blocks of copy make 4096 samples, short of the hold time, so the old verdict stands.
    // The fifth makes 5120 and flips it.
    for (size_t block = 0; block < 4; ++block)
        EXPECT_TRUE (usable[block]) << block;
    EXPECT_FALSE (usable[4]);
    EXPECT_TRUE (detector.isCopy());
}

TEST (SidechainCopyDetector, MonoSidechainAgainstStereoMainComparesMeans)
{
    const int length = 2048;
    const auto bass = stereoBass (length);
    std::vector<float> mean (static_cast<size_t> (length));
    // Uses the same float sum and division as a channel mean, so the mono signal can match the
    // main input's mean closely enough to pass as an exact copy.
    for (size_t i = 0; i < mean.size(); ++i)
        mean[i] = (bass[0][i] + bass[1][i]) / 2.0f;

    SidechainCopyDetector detector;
    detector.prepare (kRate);
    EXPECT_FALSE (runBlocks (detector, bass, { mean }, 512).front());
    EXPECT_GE (detector.lastCorrelation(), SidechainCopyDetector::kExactCopyCorrelation);
}

TEST (SidechainCopyDetector, SilenceKeepsTheDecisionAndNoChannelsClearACopy)
{
    const int length = 4800 * 4;
    const auto bass = stereoBass (length);
    SidechainCopyDetector detector;
    detector.prepare (kRate);
    // Four blocks of 4800 samples are one more than the copy flag needs.
    runBlocks (detector, bass, bass, 4800);
    ASSERT_TRUE (detector.isCopy());

    const Channels silence = { std::vector<float> (4800, 0.0f), std::vector<float> (4800, 0.0f) };
    // Silence gives no evidence either way: the earlier copy verdict stays and the block is still
    // refused.
    EXPECT_FALSE (runBlocks (detector, silence, silence, 4800).front());
    EXPECT_TRUE (detector.isCopy());

    const float* main[] = { bass[0].data(), bass[1].data() };
    // A missing sidechain is unusable as well, but it is not a copy, so the flag must clear.
    // Unusable and copy are therefore separate states.
    EXPECT_FALSE (detector.processBlock (main, 2, nullptr, 0, 512));
    EXPECT_FALSE (detector.isCopy());
}
// The sums keep the samples at even and at odd positions apart, in sample
// order, and add the two halves per channel at the end; every way through
// correlate() (four at a time, the remainder, channel means in pieces) must
// give exactly that, or a copy would no longer correlate at exactly 1.
double pairedSumsCorrelation (const Channels& main, const Channels& side, int length)
{
    double ss = 0.0, ms = 0.0, mm = 0.0;
    auto addChannel = [&] (const std::vector<float>& m, const std::vector<float>& s)
    {
        // The first index picks side squared, main times side or main squared; the second is the
        // parity of the sample position. Floating-point addition depends on order, so one running
        // sum could differ in the last bits.
        double lanes[3][2] = {};
        for (int i = 0; i < length; ++i)
        {
            const auto k = static_cast<size_t> (i);
            // Widening to double comes before the multiplication, so the product of two floats is
            // exact and only the additions round.
            lanes[0][i & 1] += static_cast<double> (s[k]) * s[k];
            lanes[1][i & 1] += static_cast<double> (m[k]) * s[k];
            lanes[2][i & 1] += static_cast<double> (m[k]) * m[k];
        }
        ss += lanes[0][0] + lanes[0][1];
        ms += lanes[1][0] + lanes[1][1];
        mm += lanes[2][0] + lanes[2][1];
    };
    // The mean is formed in float and widened later; averaging in double would change the bits.
    auto mean = [length] (const Channels& channels)
    {
        std::vector<float> out (static_cast<size_t> (length));
        for (size_t i = 0; i < out.size(); ++i)
        {
            float sum = 0.0f;
            for (const auto& c : channels)
                sum += c[i];
            out[i] = sum / static_cast<float> (channels.size());
        }
        return out;
    };

    // Equal channel counts are compared pair by pair and share the totals. Otherwise both sides
    // shrink to one mean channel.
    if (main.size() == side.size())
        for (size_t c = 0; c < main.size(); ++c)
            addChannel (main[c], side[c]);
    else
        addChannel (mean (main), mean (side));

    // For identical inputs the three sums are equal and the root of x * x is x, giving exactly 1.
    // Both sides must contain some signal, or this divides zero by zero.
    return ms / std::sqrt (ss * mm);
}

TEST (SidechainCopyDetector, CorrelationKeepsItsSummationOrderForEveryLength)
{
    struct Layout { size_t mainChannels, sideChannels; };
    for (const auto layout : { Layout { 1, 1 }, Layout { 2, 2 }, Layout { 2, 1 }, Layout { 1, 2 } })
    {
        // Covers lengths below four, remainders of one to three, and both sides of 64, with longer
        // runs at the end.
        for (const int length : { 1, 2, 3, 4, 5, 7, 8, 63, 64, 65, 130, 513 })
        {
            Channels main, side;
            for (size_t c = 0; c < layout.mainChannels; ++c)
                main.push_back (Testing::sine (55.0 + 20.0 * static_cast<double> (c), 0.5, kRate, length, 0.3));
            for (size_t c = 0; c < layout.sideChannels; ++c)
                side.push_back (Testing::sine (61.0 + 13.0 * static_cast<double> (c), 0.4, kRate, length, 1.1));

            std::vector<const float*> m, s;
            for (const auto& c : main)
                m.push_back (c.data());
            for (const auto& c : side)
                s.push_back (c.data());

            const auto result = SidechainCopyDetector::correlate (m.data(), static_cast<int> (m.size()), s.data(),
                                                                  static_cast<int> (s.size()), length);
            EXPECT_EQ (result.value, pairedSumsCorrelation (main, side, length))
                << layout.mainChannels << " main, " << layout.sideChannels << " sidechain, " << length << " samples";
        }
    }
}
} // namespace
} // namespace Thudlantern
