#pragma once

#include "Analysis/Spectrum/LiveSpectrumFrame.h"
#include "Analysis/Spectrum/SampleBlockFifo.h"
#include "Analysis/Spectrum/SpectrumGeometry.h"
#include "Analysis/Spectrum/SpectrumPipeline.h"
#include "Analysis/Spectrum/TripleBuffer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace Thudlantern
{
// Name of the processor's kick analyser thread, as shown by debuggers and profilers.
inline constexpr const char* kKickSpectrumThreadName = "Thudlantern kick spectrum";

// Turns a stream of samples from the audio thread into smoothed magnitude
// spectra on the display axis, on its own low-priority thread. The audio
// thread only queues samples; filtering, decimation and the FFT happen on the
// analyser thread, and only while at least one display is open.
class LiveSpectrumAnalyzer : private juce::Thread
{
public:
    explicit LiveSpectrumAnalyzer (const juce::String& threadName);
    ~LiveSpectrumAnalyzer() override;

    // Message thread (prepareToPlay): stops the thread, rebuilds every buffer
    // for the rate, drops queued and windowed audio, starts the thread again.
    void prepare (double sampleRate);

    // Message thread: stops and joins the analyser thread; prepare() restarts it.
    void stop();

    // Audio thread: lock-free, never blocks or allocates.
    void pushSample (float x) noexcept { fifo.push (x); }
    void pushSamples (const float* samples, int count) noexcept { fifo.push (samples, count); }

    // Valid after prepare() returns; read on the message thread.
    const SpectrumGeometry& geometry() const noexcept { return pipeline.geometry(); }

    bool isAnalyserRunning() const { return isThreadRunning(); }

    // Any thread: passes the analyser thread has finished, counted across prepare() calls. It is
    // how a test proves that no frame came: a frame that never arrives cannot be waited for, but a
    // pass begun after the last push, which would have published it, can.
    std::uint64_t completedPasses() const noexcept { return passes.load (std::memory_order_acquire); }

    // Set before prepare(); called on the analyser thread, under its lock, with
    // each new frame just before that frame is published.
    std::function<void (const LiveSpectrumFrame&)> onFrame;

    // Number of open displays; the curve display increments and decrements it
    // on the message thread. Read once per pass by the analyser thread.
    std::atomic<int> activeViewers { 0 };

    // Written by the analyser thread, acquired by the message thread only.
    TripleBuffer<LiveSpectrumFrame> frames;

private:
    void run() override;
    void runPass (bool analyse);

    static constexpr int kStopTimeoutMs = 2000;
    static constexpr int kPassIntervalMs = 4;

    SampleBlockFifo fifo; // pushed by the audio thread, drained by the analyser thread
    juce::CriticalSection lock; // held by the analyser thread for each pass and by prepare()
    SpectrumPipeline pipeline;  // analyser thread, under lock
    float drainBlock[SampleBlockFifo::kBlockSize] {}; // analyser thread, under lock
    std::atomic<std::uint64_t> passes { 0 };           // raised by the analyser thread only
};
} // namespace Thudlantern
