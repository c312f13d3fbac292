/*
 * Drives a snapshot store through publishing, a failed publish, clearing and restoring, and checks
 * what its readers see after each. A capture goes in as raw samples and comes out as the same
 * frame in three separate buffers, while the staging flag, strongest frequency and reference peak
 * follow rules of their own. A failed publish keeps the old frame but drops the strongest
 * frequency; clearing does the reverse. Restoring a frame may raise the reference but must not
 * lower it. The fixture builds a new store for each test, so no state carries over.
 */
#include "Analysis/Spectrum/DisplayTilt.h"
#include "Analysis/Snapshot/KickSnapshotStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace Thudlantern;

std::vector<float> sine (double hz, double sampleRate, int count)
{
    std::vector<float> samples ((size_t) count);
    for (int n = 0; n < count; ++n)
        samples[(size_t) n] = 0.5f * (float) std::sin (2.0 * M_PI * hz * n / sampleRate);
    return samples;
}

class KickSnapshotStoreTest : public testing::Test
{
protected:
    void publishSine (double hz)
    {
        const auto samples = sine (hz, 44100.0, 22050);
        // Inside a helper, ASSERT_TRUE returns from the helper alone, so the calling test body
        // still goes on after a failed publish.
        ASSERT_TRUE (store->publishSnapshot (samples.data(), (int) samples.size(), 44100.0));
    }

    // Every reader gets its own copy of the same frame.
    void expectAllReadersSee (float peak, bool valid)
    {
        for (auto* buffer : { &store->displaySnapshots, &store->analysisSnapshots, &store->stateSnapshots })
        {
            const auto& frame = buffer->acquire();
            EXPECT_EQ (frame.valid, valid);
            EXPECT_EQ (frame.peak, peak);
        }
    }

    std::unique_ptr<KickSnapshotStore> store = std::make_unique<KickSnapshotStore>();
};

TEST_F (KickSnapshotStoreTest, StartsEmpty)
{
    EXPECT_FALSE (store->stagingIsValid());
    EXPECT_FALSE (store->getHasStrongest());
    EXPECT_EQ (store->getReferencePeak(), 0.0f);
    expectAllReadersSee (0.0f, false);
}

TEST_F (KickSnapshotStoreTest, PublishReachesAllReadersAndFindsTheRoot)
{
    publishSine (60.0);
    EXPECT_TRUE (store->stagingIsValid());
    const float peak = store->displaySnapshots.acquire().peak;
    EXPECT_GT (peak, 1.0f);
    expectAllReadersSee (peak, true);

    ASSERT_TRUE (store->getHasStrongest());
    // The reading sits near bin 22 of a 16384-point FFT at 44.1 kHz (22 × 2.69 = 59.2 Hz), not at
    // the tone itself; the 0.2 Hz tolerance would reject 60 Hz.
    EXPECT_NEAR (store->getStrongestFrequency(), 59.27, 0.2);

    // The reference is the tilt-weighted peak in magnitude units.
    const auto& frame = store->stateSnapshots.acquire();
    EXPECT_NEAR (store->getReferencePeak(), tiltWeightedPeak (frame.bins) * frame.peak, 1e-3 * peak);
}

TEST_F (KickSnapshotStoreTest, ATooShortCaptureKeepsThePreviousSnapshot)
{
    publishSine (60.0);
    const float peak = store->displaySnapshots.acquire().peak;

    const auto samples = sine (60.0, 44100.0, 7);
    EXPECT_FALSE (store->publishSnapshot (samples.data(), 7, 44100.0));
    EXPECT_FALSE (store->getHasStrongest());
    EXPECT_TRUE (store->stagingIsValid());
    // The acquire before the short capture used up the fresh frame, so a fresh one here would mean
    // that the failed call had published something.
    EXPECT_FALSE (store->displaySnapshots.hasFresh());
    expectAllReadersSee (peak, true);
}

TEST_F (KickSnapshotStoreTest, ClearEmptiesEveryReaderAndHoldsTheReferenceAtZero)
{
    publishSine (60.0);
    store->clear();
    EXPECT_FALSE (store->stagingIsValid());
    EXPECT_TRUE (store->getHasStrongest()) << "clearing does not touch the last capture's result";
    expectAllReadersSee (0.0f, false);

    EXPECT_EQ (store->getReferencePeak(), 0.0f);
    store->decayReferencePeak (123.0f);
    EXPECT_EQ (store->getReferencePeak(), 0.0f);
}

TEST_F (KickSnapshotStoreTest, RestoreRepublishesAndOnlyRaisesTheReference)
{
    auto saved = std::make_unique<KickSpectrumFrame>();
    std::fill (std::begin (saved->bins), std::end (saved->bins), 0.5f);
    saved->peak = 2.0f;
    saved->valid = true;
    const double savedReference = tiltWeightedPeak (saved->bins) * saved->peak;

    store->restore (*saved);
    EXPECT_TRUE (store->stagingIsValid());
    expectAllReadersSee (2.0f, true);
    EXPECT_NEAR (store->getReferencePeak(), savedReference, 1e-5);
    EXPECT_FALSE (store->getHasStrongest());

    store->updateReferencePeak (1000.0f);
    store->restore (*saved);
    EXPECT_GE (store->getReferencePeak(), 999.0f) << "a restored snapshot never lowers the reference";

    saved->valid = false;
    store->restore (*saved);
    EXPECT_FALSE (store->stagingIsValid());
    // The invalid frame still arrives with its peak of 2, only with the flag off; after clear the
    // readers see a peak of 0 instead.
    expectAllReadersSee (2.0f, false);
}
} // namespace
