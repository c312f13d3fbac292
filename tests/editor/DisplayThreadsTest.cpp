#include "Editor/Curve/CurveDisplay.h"
#include "Editor/TopRow/DisplayTopRow.h"
#include "support/AnalyserWait.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "Analysis/Root/SimulatedClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace Thudlantern
{
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr std::uint32_t kFrameMs = 17;

// The host's audio thread, kept in step with the simulated clock as a real host's is with the wall
// clock. The calibrator times its listening window and its request on that clock, so a clock that
// ran ahead of the audio on a busy machine would end the detection before the kick it listens for
// had been processed. The audio runs at most one frame ahead of the clock, so the displays paint
// while blocks are still being processed, and each frame starts only once the audio has caught up.
//
// The frame loop reads how far the audio got from a relaxed count, not under a lock: a lock taken
// on both sides would order everything the audio thread wrote before every frame, and the thread
// sanitizer could no longer see a hand-off that is neither an atomic nor a triple buffer.
class SteppedAudio
{
public:
    SteppedAudio (ThudlanternProcessor& p, SimulatedClock c)
        : processor (p), clock (std::move (c)), startMs (clock.now()), thread ([this] { run(); })
    {
    }

    ~SteppedAudio() { stop(); }

    // Message thread: moves the clock on and waits until the audio has been processed up to it.
    // False when the audio thread did not get there within the failure guard's time.
    bool advance (std::uint32_t ms)
    {
        clock.advance (ms);
        clockMoved.signal();
        const auto due = samplesAt (clock.now());
        return Testing::waitUntil ([&] { return samplesDone.load (std::memory_order_relaxed) >= due; });
    }

    void stop()
    {
        running = false;
        clockMoved.signal();
        if (thread.joinable())
            thread.join();
    }

private:
    std::int64_t samplesAt (std::uint32_t clockMs) const { return (std::int64_t) (clockMs - startMs) * (std::int64_t) kSampleRate / 1000; }

    void run()
    {
        juce::AudioBuffer<float> block (4, kBlockSize);
        juce::MidiBuffer midi;
        std::int64_t done = 0;
        while (running)
        {
            if (done >= samplesAt (clock.now() + kFrameMs))
            {
                clockMoved.wait();
                continue;
            }
            fill (block, done);
            processor.processBlock (block, midi);
            done += kBlockSize;
            samplesDone.store (done, std::memory_order_relaxed);
        }
    }

    // A steady 70 Hz bass, and a 55 Hz kick for the first tenth of every half second.
    static void fill (juce::AudioBuffer<float>& block, std::int64_t firstSample)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            const double t = (double) (firstSample + i) / kSampleRate;
            const float bass = 0.3f * (float) std::sin (Synthetic::kTwoPi * 70.0 * t);
            const float kick = std::fmod (t, 0.5) < 0.1 ? (float) std::sin (Synthetic::kTwoPi * 55.0 * t) : 0.0f;
            block.setSample (0, i, bass);
            block.setSample (1, i, bass);
            block.setSample (2, i, kick);
            block.setSample (3, i, kick);
        }
    }

    ThudlanternProcessor& processor;
    SimulatedClock clock; // shares its time with the test's
    const std::uint32_t startMs;
    std::atomic<bool> running { true };
    std::atomic<std::int64_t> samplesDone { 0 };
    juce::WaitableEvent clockMoved; // a missed signal stays set, so a wake-up is never lost
    std::thread thread;             // last: it starts once everything it reads is built
};

// The displays read everything the audio thread and the analysers publish while those run on
// their own threads. Meant for the thread-sanitizer build as much as for this one: it checks
// that every hand-off is an atomic or a triple buffer, not only that the frames come out right.
TEST (DisplayThreads, DisplaysRunBesideTheAudioAndAnalyserThreads)
{
    SimulatedClock clock;
    ThudlanternProcessor processor (clock.function(), juce::File());
    processor.setBusesLayout (Testing::makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    processor.setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    VBlankDispatcher blanks ([] { return 0.0; });
    FramePacer pacer;
    DisplayTopRow row (processor, &blanks, &pacer);
    CurveDisplay curve (processor, &blanks, &pacer);
    curve.setBounds (0, 0, 695, 390);
    row.setBounds (0, 0, 735, 38);

    // A detection gives the kick its reference level; until then its spectrum is not drawn. Asked
    // for before the audio starts, so the very first kick is listened for.
    processor.getPositions().startRequestedDetection();
    SteppedAudio audio (processor, clock);

    juce::Image canvas (juce::Image::ARGB, 735, 390, true);
    bool sawKick = false;
    int frame = 0;
    // The analysers and the calibrator's worker go at their own pace and keep no time of their
    // own, so the frames simply go on until the display shows what they made. The limit only ends
    // a failing run; a passing one stops at the first frame that shows both curves.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    for (; ! sawKick && std::chrono::steady_clock::now() < giveUp; ++frame)
    {
        ASSERT_TRUE (audio.advance (kFrameMs)) << "the audio thread fell behind the clock at frame " << frame;
        processor.getRootCalibrator().timerCallback();
        blanks.blankAt (frame / 60.0);
        juce::Graphics g (canvas);
        curve.paintEntireComponent (g, true);
        row.paintEntireComponent (g, true);
        sawKick = curve.model().kickVisible && curve.model().bassVisible;
    }
    audio.stop();
    EXPECT_TRUE (sawKick) << "after " << frame << " frames: kick " << curve.model().kickVisible << ", bass "
                          << curve.model().bassVisible << ", reference peak "
                          << processor.getRootCalibrator().getSnapshots().getReferencePeak();
    processor.releaseResources();
}
} // namespace
} // namespace Thudlantern
