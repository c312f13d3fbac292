#include "Analysis/Spectrum/BassCoverAnalyzer.h"
#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"
#include "Analysis/Spectrum/SpectrumPipeline.h"
#include "support/AnalyserWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace Thudlantern;
using Thudlantern::Testing::waitForFullPass;
using Thudlantern::Testing::waitUntil;

// Samples go in as fast as the loop runs, not in real time, so the seconds count signal and not
// waiting. The phase starts again at zero on each call.
void pushSine (LiveSpectrumAnalyzer& analyser, double hz, double sampleRate, double seconds, float amplitude)
{
    const int count = (int) (seconds * sampleRate);
    for (int n = 0; n < count; ++n)
        analyser.pushSample (amplitude * (float) std::sin (2.0 * M_PI * hz * n / sampleRate));
}

int peakPoint (const float* values) { return (int) (std::max_element (values, values + kDisplayPoints) - values); }

struct SineCase
{
    double sampleRate;
    double hz;
};

class LiveSpectrumSine : public testing::TestWithParam<SineCase>
{
};

TEST_P (LiveSpectrumSine, PeakSitsAtTheSineOnTheDisplayAxis)
{
    const auto [sampleRate, hz] = GetParam();
    auto analyser = std::make_unique<LiveSpectrumAnalyzer> ("test spectrum");
    analyser->addViewer();
    analyser->prepare (sampleRate);

    pushSine (*analyser, hz, sampleRate, 0.5, 0.5f);
    ASSERT_TRUE (waitUntil ([&] { return analyser->frames.hasFresh(); }));
    const auto& frame = analyser->frames.acquire();

    ASSERT_TRUE (frame.valid);
    // Within one display point (3.4 cents): a decimated rate off by 0.2 %
    // (4000 instead of 4009 Hz) would already move the peak further.
    EXPECT_NEAR (peakPoint (frame.magnitudes), displayPosition (hz), 1.0);
    EXPECT_FLOAT_EQ (frame.peak, *std::max_element (frame.magnitudes, frame.magnitudes + kDisplayPoints));
    EXPECT_NEAR (frame.level, 0.5f, 0.02f) << "the display band passes the filter unchanged";
    EXPECT_GT (frame.secondsSinceLast, 0.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, LiveSpectrumSine,
                          testing::Values (SineCase { 22050.0, 100.0 }, SineCase { 44100.0, 60.0 }, SineCase { 44100.0, 400.0 },
                                           SineCase { 48000.0, 200.0 }, SineCase { 96000.0, 100.0 }));

TEST (LiveSpectrumAnalyzer, HasNoThreadWhileNoDisplayIsOpenAndServesOneAtItsFirstPass)
{
    auto analyser = std::make_unique<LiveSpectrumAnalyzer> ("test spectrum");
    analyser->prepare (48000.0);
    pushSine (*analyser, 100.0, 48000.0, 0.5, 0.5f);
    EXPECT_FALSE (analyser->isAnalyserRunning()) << "an instance without a display must not keep a thread";
    EXPECT_FALSE (analyser->frames.hasFresh());

    // The history kept the newest window while nobody analysed it, so the first pass after a
    // display opens publishes a frame: the display waits a pass, not a new 0.3 s window.
    const auto before = analyser->completedPasses();
    analyser->addViewer();
    EXPECT_TRUE (analyser->isAnalyserRunning());
    ASSERT_TRUE (waitUntil ([&] { return analyser->completedPasses() > before; }));
    EXPECT_TRUE (analyser->frames.hasFresh());
    EXPECT_TRUE (analyser->frames.acquire().valid);

    analyser->removeViewer();
    EXPECT_FALSE (analyser->isAnalyserRunning()) << "the last display closed";
}

TEST (LiveSpectrumAnalyzer, ThreadFollowsPrepareStopAndTheDisplays)
{
    struct Step
    {
        const char* what;
        std::function<void (LiveSpectrumAnalyzer&)> act;
        bool running;
    };
    const std::vector<Step> steps {
        { "a display before any prepare", [] (auto& a) { a.addViewer(); }, false },
        { "prepared with the display open", [] (auto& a) { a.prepare (48000.0); }, true },
        { "a second display", [] (auto& a) { a.addViewer(); }, true },
        { "released by the host", [] (auto& a) { a.stop(); }, false },
        { "one display closes while released", [] (auto& a) { a.removeViewer(); }, false },
        { "prepared again, one display still open", [] (auto& a) { a.prepare (44100.0); }, true },
        { "the last display closes", [] (auto& a) { a.removeViewer(); }, false },
        { "prepared with no display", [] (auto& a) { a.prepare (96000.0); }, false },
    };
    auto analyser = std::make_unique<LiveSpectrumAnalyzer> ("test spectrum");
    for (const auto& step : steps)
    {
        step.act (*analyser);
        EXPECT_EQ (analyser->isAnalyserRunning(), step.running) << step.what;
    }
}

TEST (LiveSpectrumAnalyzer, AFrameAfterReopeningHoldsNoAudioFromBeforeTheGap)
{
    // A display that closes and opens again must not show the old window: what it gets is the
    // newest audio only. A loud sine before the gap, silence after: the first frame is silent.
    auto analyser = std::make_unique<LiveSpectrumAnalyzer> ("test spectrum");
    analyser->addViewer();
    analyser->prepare (48000.0);
    pushSine (*analyser, 100.0, 48000.0, 0.4, 0.5f);
    ASSERT_TRUE (waitForFullPass (*analyser));
    analyser->removeViewer();

    pushSine (*analyser, 100.0, 48000.0, 0.4, 0.0f);
    analyser->frames.acquire();
    analyser->addViewer();
    ASSERT_TRUE (waitForFullPass (*analyser));
    ASSERT_TRUE (analyser->frames.hasFresh());
    const auto& frame = analyser->frames.acquire();
    float loudest = 0.0f;
    for (auto magnitude : frame.magnitudes)
        loudest = std::max (loudest, magnitude);
    EXPECT_LT (loudest, 1.0e-3f);
}

TEST (LiveSpectrumAnalyzer, PrepareDiscardsTheOldWindow)
{
    auto analyser = std::make_unique<LiveSpectrumAnalyzer> ("test spectrum");
    analyser->addViewer();
    analyser->prepare (48000.0);
    pushSine (*analyser, 100.0, 48000.0, 0.4, 0.5f);
    // Once a pass has run over all of it, no frame of the old window is still to come, and
    // taking the last one leaves nothing fresh that the new window did not make.
    ASSERT_TRUE (waitForFullPass (*analyser));
    ASSERT_TRUE (analyser->frames.hasFresh());
    analyser->frames.acquire();

    // After a new prepare, a whole new window must arrive before the next frame.
    analyser->prepare (44100.0);
    pushSine (*analyser, 100.0, 44100.0, 0.1, 0.5f);
    ASSERT_TRUE (waitForFullPass (*analyser));
    EXPECT_FALSE (analyser->frames.hasFresh()) << "a tenth of a second made a frame: the old window was kept";
    EXPECT_EQ (analyser->geometry().decimation, 11);
}

TEST (LiveSpectrumAnalyzer, OnFrameSeesEachFrameBeforeItIsPublished)
{
    auto analyser = std::make_unique<LiveSpectrumAnalyzer> ("test spectrum");
    std::atomic<int> calls { 0 };
    analyser->onFrame = [&] (const LiveSpectrumFrame& frame)
    {
        if (frame.valid)
            ++calls;
    };
    analyser->addViewer();
    analyser->prepare (48000.0);
    pushSine (*analyser, 100.0, 48000.0, 0.35, 0.5f);

    ASSERT_TRUE (waitUntil ([&] { return analyser->frames.hasFresh(); }));
    EXPECT_GE (calls.load(), 1);
}

// On a loaded machine a low-priority analyser thread can go unscheduled for longer than any
// timeout. Closing the display must wait for its pass however long it takes: a thread killed
// inside a pass would hold the analyser's lock (or the reference peak's) for ever, and the next
// prepare would hang the host.
TEST (LiveSpectrumAnalyzer, ClosingTheDisplayWaitsForASlowPassInsteadOfKillingIt)
{
    auto analyser = std::make_unique<LiveSpectrumAnalyzer> ("test spectrum");
    std::atomic<int> frames { 0 };
    std::atomic<bool> slowPassEntered { false }, slowPassFinished { false };
    analyser->onFrame = [&] (const LiveSpectrumFrame&)
    {
        if (frames.fetch_add (1) != 0)
            return;
        slowPassEntered.store (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (2500)); // starved for 2.5 s
        slowPassFinished.store (true);
    };
    analyser->prepare (48000.0);
    analyser->addViewer();
    pushSine (*analyser, 100.0, 48000.0, 0.5, 0.5f);
    ASSERT_TRUE (waitUntil ([&] { return slowPassEntered.load(); }));

    analyser->removeViewer();
    EXPECT_TRUE (slowPassFinished.load()) << "the pass was cut short: its thread was killed";
    EXPECT_FALSE (analyser->isAnalyserRunning());

    // The next prepare finds every lock free (run aside, so a hang fails the test instead of
    // stopping the run).
    auto prepared = std::async (std::launch::async, [&] { analyser->prepare (44100.0); });
    ASSERT_EQ (prepared.wait_for (std::chrono::seconds (10)), std::future_status::ready) << "prepare hangs on a lock of the killed pass";
    analyser->addViewer();
    pushSine (*analyser, 100.0, 44100.0, 0.5, 0.5f);
    EXPECT_TRUE (waitUntil ([&] { return frames.load() > 1; })) << "the analyser works again after the slow pass";
    analyser->removeViewer();
}

TEST (LiveSpectrumAnalyzer, SurvivesRepeatedCreatePrepareAndDestroy)
{
    const double rates[] { 44100.0, 96000.0, 22050.0, 48000.0 };
    for (int round = 0; round < 12; ++round)
    {
        auto kick = std::make_unique<LiveSpectrumAnalyzer> ("test kick");
        auto bass = std::make_unique<BassCoverAnalyzer>();
        if (round % 2 == 1)
        {
            kick->addViewer();
            bass->analyser.addViewer();
        }

        if (round % 3 != 0) // some are destroyed without ever running
        {
            kick->prepare (rates[round % 4]);
            bass->prepare (rates[round % 4]);
            pushSine (*kick, 80.0, rates[round % 4], 0.35, 0.5f);
            kick->prepare (rates[(round + 1) % 4]);
            bass->prepare (rates[(round + 1) % 4]);
            EXPECT_EQ (kick->isAnalyserRunning(), round % 2 == 1);
        }
    }
}

TEST (BassCoverAnalyzer, PublishesACoverForBassAndNoneForSilence)
{
    auto bass = std::make_unique<BassCoverAnalyzer>();
    bass->analyser.addViewer();
    bass->prepare (48000.0);

    for (int n = 0; n < 24000; ++n)
        bass->pushSample (0.5f * (float) std::sin (2.0 * M_PI * 100.0 * n / 48000.0));
    ASSERT_TRUE (waitUntil ([&] { return bass->covers.hasFresh(); }));
    const auto& cover = bass->covers.acquire();
    ASSERT_TRUE (cover.valid);
    EXPECT_NEAR (peakPoint (cover.linear), displayPosition (100.0), 10.0);
    EXPECT_FLOAT_EQ (cover.linear[peakPoint (cover.linear)], 1.0f);

    for (int n = 0; n < 24000; ++n)
        bass->pushSample (0.0f);
    ASSERT_TRUE (waitUntil ([&] { return bass->covers.hasFresh() && ! bass->covers.acquire().valid; }));
}

TEST (SpectrumPipeline, FrameCountsNewSamplesSinceTheLastFrame)
{
    SpectrumPipeline pipeline;
    pipeline.prepare (48000.0);
    const auto& g = pipeline.geometry();

    // Exactly enough input for one window after decimation. The constant 0.1 has no meaning here,
    // since the test looks at counts and times rather than at the spectrum.
    std::vector<float> input ((size_t) (g.windowLength * g.decimation), 0.1f);
    pipeline.consume (input.data(), (int) input.size());
    ASSERT_TRUE (pipeline.frameDue());

    auto frame = std::make_unique<LiveSpectrumFrame>();
    pipeline.computeFrame (*frame);
    // The first frame has no predecessor, so the whole window counts as new.
    EXPECT_NEAR (frame->secondsSinceLast, g.windowLength / g.decimatedRate, 1e-12);
    EXPECT_FALSE (pipeline.frameDue());

    input.resize ((size_t) (g.hop * g.decimation - 1));
    pipeline.consume (input.data(), (int) input.size());
    EXPECT_FALSE (pipeline.frameDue()) << "one sample short of a hop";
    pipeline.consume (input.data(), 1);
    ASSERT_TRUE (pipeline.frameDue());
    pipeline.computeFrame (*frame);
    // The time now covers one hop alone, so computing the first frame must have reset the count.
    // At 48 kHz, 0.01 s is 480 input samples: 479 in the first call and the last one in the
    // second.
    EXPECT_NEAR (frame->secondsSinceLast, 0.01, 1e-12);
}
} // namespace
