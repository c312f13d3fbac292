/*
 * Runs the output stage block by block beside a reference built from OutputMix and BandMeter, and
 * demands bit-equal samples and band peaks. Both sides keep ramp and filter state from block to
 * block, so they must see the same parameters, in the same order, for the same number of samples.
 * A single missed or extra ramp step would show up in later blocks too.
 */
#include "Engine/OutputStage.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace Thudlantern
{
namespace
{
constexpr double kRate = 48000.0;
constexpr float kCarveHz = 65.40639f;
constexpr float kQ = 2.0f;

struct Layout
{
    int mainChannels;
    int sidechainChannels;
    bool inPlace;
};

std::ostream& operator<< (std::ostream& os, const Layout& l)
{
    return os << l.mainChannels << " main, " << l.sidechainChannels << " sidechain" << (l.inPlace ? ", in place" : "");
}

using Channels = std::vector<std::vector<float>>;

Channels signals (int count, double hz, double amplitude, int length)
{
    Channels out;
    // The frequency differs per channel, so swapped or doubled channels cannot go unnoticed.
    for (int c = 0; c < count; ++c)
        out.push_back (Testing::sine (hz + 7.0 * c, amplitude, kRate, length, 0.5 * c));
    return out;
}

// The stage mixes four samples at a time where it can and meters in the same
// loop; whatever the layout, block length, ramp or carved length, it must
// give exactly the per-sample mix formula, and the band peak of exactly that
// output.
TEST (OutputStage, MatchesThePerSampleMixAndMeter)
{
    const Layout layouts[] = { { 2, 2, false }, { 2, 2, true },  { 2, 1, false }, { 1, 2, true },
                               { 1, 0, false }, { 2, 3, false }, { 0, 2, false } };
    const int length = 2000;

    for (const auto& layout : layouts)
    {
        // Lengths 1 and 3 never fill a group of four, 4, 64 and 256 fill groups exactly, and 5 and
        // 67 leave a remainder.
        for (const int blockLength : { 1, 3, 4, 5, 64, 67, 256 })
        {
            const auto dry = signals (layout.mainChannels, 55.0, 0.5, length);
            const auto wet = signals (layout.mainChannels, 55.0, 0.2, length);
            const auto kick = signals (layout.sidechainChannels, 140.0, 0.7, length);
            // In place, the output starts as a copy of the input and is overwritten, while dry
            // stays untouched as the reference.
            Channels out = layout.inPlace ? dry : Channels (dry.size(), std::vector<float> (static_cast<size_t> (length)));

            OutputStage stage;
            stage.prepare (kRate, false, false);
            OutputMix mix;
            mix.prepare (kRate, false, false);
            BandMeter meter;
            meter.reset();

            for (int start = 0, block = 0; start < length; start += blockLength, ++block)
            {
                const int n = std::min (blockLength, length - start);
                // With one-sample blocks, n / 2 is 0, so a block with nothing carved is covered as
                // well.
                const int carved = block % 5 == 4 ? n / 2 : n; // sometimes fewer than the host's block
                const bool bypass = (block / 7) % 2 == 1;      // crossfades that span several blocks
                // Bypass is on in blocks 7 to 13 and delta in blocks 11 to 21, so both are on
                // together in blocks 11 to 13.
                const bool delta = (block / 11) % 2 == 1;

                std::vector<const float*> in, side, wetIn;
                std::vector<float*> dst;
                for (size_t c = 0; c < dry.size(); ++c)
                {
                    in.push_back ((layout.inPlace ? out[c].data() : dry[c].data()) + start);
                    dst.push_back (out[c].data() + start);
                    wetIn.push_back (wet[c].data() + start);
                }
                for (const auto& c : kick)
                    side.push_back (c.data() + start);

                const BlockIo io {
                    in.data(), dst.data(), layout.mainChannels, n, side.empty() ? nullptr : side.data(), layout.sidechainChannels
                };
                stage.beginBlock ({ kRate, kCarveHz, kQ, bypass, delta, true });
                const float bandPeak = stage.process (io, wetIn.data(), carved);

                // Targets are set once per block, as in the stage; the mix object outlives the
                // block, so a running fade carries on.
                mix.setTargets (bypass, delta);
                meter.design (kRate, kCarveHz, kQ);
                double expectedPeak = 0.0;

                for (int i = 0; i < n; ++i)
                {
                    const auto k = static_cast<size_t> (start + i);
                    const bool isCarved = i < carved; // the rest passes the input on
                    // The ramp advances for carved samples alone. Calling next() for the passed-on
                    // rest would put the reference ahead of the stage.
                    const auto gains = isCarved ? mix.next() : OutputMix::Gains {};
                    float mean = 0.0f;

                    for (size_t c = 0; c < dry.size(); ++c)
                    {
                        const float expected = isCarved ? OutputMix::mix (dry[c][k], wet[c][k], gains) : dry[c][k];
                        ASSERT_EQ (out[c][k], expected) << layout << ", blocks of " << blockLength << ", sample " << k;
                        // The first channel stands alone and the second is averaged with it.
                        // Without main channels the meter is fed 0.
                        mean = c == 0 ? expected : (mean + expected) * 0.5f;
                    }

                    // The meter also runs over the samples that were not carved, because the peak
                    // describes the whole block's output.
                    expectedPeak = std::max (expectedPeak, std::abs (meter.process (mean)));
                }

                ASSERT_EQ (bandPeak, static_cast<float> (expectedPeak)) << layout << ", blocks of " << blockLength;
            }
        }
    }
}
} // namespace
} // namespace Thudlantern
