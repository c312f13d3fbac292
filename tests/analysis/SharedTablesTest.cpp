/*
 * The tests check that callers asking for the same size get the same object while somebody holds
 * it, that the window has the expected values, and that threads can share one transform engine.
 * Comparing shared pointers compares addresses, so equality here means one table, not equal
 * contents.
 */
#include "Analysis/Spectrum/SharedTables.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
using Thudlantern::sharedFft;
using Thudlantern::sharedHannWindow;

TEST (SharedTables, OneTableForEverySizeWhileHeldAndANewOneAfter)
{
    // The argument is the order, so 12 gives 2^12 = 4096 points. Holding the pointer keeps the
    // table alive for the comparisons below.
    auto first = sharedFft (12);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getSize(), 4096);
    EXPECT_EQ (sharedFft (12), first);
    EXPECT_NE (sharedFft (11), first);

    auto window = sharedHannWindow (1000);
    EXPECT_EQ (sharedHannWindow (1000), window);
    EXPECT_NE (sharedHannWindow (999), window);

    // Nothing keeps a table alive but its holders.
    std::weak_ptr<const juce::dsp::FFT> released = first;
    first.reset();
    EXPECT_TRUE (released.expired());
    EXPECT_EQ (sharedFft (12)->getSize(), 4096);
}

TEST (SharedTables, HannWindowIsTheSymmetricOne)
{
    const int length = 14400;
    const auto window = sharedHannWindow (length);
    ASSERT_EQ ((int) window->size(), length);
    // Dividing by length - 1 makes both ends zero: at k = 14399 the cosine has gone through one
    // full turn. Dividing by length would leave the last value above zero.
    for (int k : { 0, 1, 777, length / 2, length - 2, length - 1 })
        EXPECT_EQ ((*window)[(size_t) k], (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (length - 1))))
            << "k = " << k;
}

// Instances ask from their own threads at once; all must get the one table, and a shared engine's
// transforms from several threads must give what a private engine gives.
TEST (SharedTables, ThreadsAskingAtOnceShareOneTableAndTransformAlike)
{
    constexpr int order = 10, size = 1 << order, threads = 6;
    // JUCE's real-only transform works in place and needs room for twice the transform size.
    std::vector<float> input ((size_t) (2 * size), 0.0f);
    for (int k = 0; k < size; ++k)
        input[(size_t) k] = (float) std::sin (0.05 * k) + 0.25f * (float) std::cos (0.31 * k);
    auto expected = input;
    juce::dsp::FFT (order).performRealOnlyForwardTransform (expected.data(), true);

    // Each thread writes only its own slot, and the vectors are never resized while threads run.
    // The stored pointers also keep the table alive until the comparison.
    std::vector<std::shared_ptr<const juce::dsp::FFT>> got (threads);
    std::vector<std::vector<float>> results (threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&, t]
            {
                got[(size_t) t] = sharedFft (order);
                for (int repeat = 0; repeat < 50; ++repeat)
                {
                    // The transform overwrites its input, so every repeat starts from a fresh
                    // copy.
                    results[(size_t) t] = input;
                    got[(size_t) t]->performRealOnlyForwardTransform (results[(size_t) t].data(), true);
                }
            });
    for (auto& worker : workers)
        worker.join();

    for (int t = 0; t < threads; ++t)
    {
        EXPECT_EQ (got[(size_t) t], got[0]);
        EXPECT_EQ (results[(size_t) t], expected) << "thread " << t;
    }
}
} // namespace
