#pragma once

#include "Analysis/Spectrum/LiveSpectrumFrame.h"
#include "Analysis/Spectrum/SampleHistory.h"
#include "Analysis/Spectrum/SpectrumGeometry.h"
#include "Analysis/Spectrum/SpectrumPipeline.h"
#include "Analysis/Spectrum/TripleBuffer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace Thudlantern
{
// Names of the analyser threads, as debuggers, profilers and `top -H` show them; Linux keeps 15
// characters of a thread's name and refuses longer ones.
inline constexpr const char* kKickSpectrumThreadName = "Thud kick spec";
inline constexpr const char* kBassSpectrumThreadName = "Thud bass spec";

// Turns a stream of samples from the audio thread into smoothed magnitude
// spectra on the display axis, on its own low-priority thread. The audio
// thread only stores samples in a history ring; filtering, decimation and the
// FFT happen on the analyser thread, which exists only while the analyser is
// prepared and at least one display is open. A display that opens is served
// from the history at once, so it waits one pass, not a new analysis window.
class LiveSpectrumAnalyzer : private juce::Thread
{
public:
    explicit LiveSpectrumAnalyzer (const juce::String& threadName);
    ~LiveSpectrumAnalyzer() override;

    // Host's thread (prepareToPlay), with the audio callback stopped: stops the thread, rebuilds
    // every buffer for the rate, drops stored and windowed audio; the thread starts again if a
    // display is open.
    void prepare (double sampleRate);

    // Host's thread (releaseResources, destruction): asks the analyser thread to stop and waits
    // for its pass to end (never kills it); it stays stopped until the next prepare().
    void stop();

    // Message thread: a display opens or closes. The first one starts the analyser thread (when
    // prepared), the last one stops it and waits for its pass to end.
    void addViewer();
    void removeViewer();

    // Audio thread: lock-free, never blocks or allocates.
    void pushSample (float x) noexcept { history.push (x); }
    void pushSamples (const float* samples, int count) noexcept { history.push (samples, count); }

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

    // Written by the analyser thread, acquired by the message thread only.
    TripleBuffer<LiveSpectrumFrame> frames;

private:
    void run() override;
    void runPass();
    void startAnalysing(); // under lifecycle, thread stopped
    void stopAndJoin();    // under lifecycle
    int historyLength() const noexcept;

    static constexpr int kPassIntervalMs = 4;
    static constexpr int kDrainBlock = 256;

    // Serialises prepare, stop and the viewers' count, which may come from different threads.
    // Never taken by the audio thread or the analyser thread.
    juce::CriticalSection lifecycle;
    int viewers = 0;           // under lifecycle
    double preparedRate = 0.0; // under lifecycle; 0 while stopped by stop() or never prepared

    SampleHistory history;                   // pushed by the audio thread, read by the analyser thread
    juce::CriticalSection lock;              // held by the analyser thread for each pass and by prepare()
    SpectrumPipeline pipeline;               // analyser thread, under lock
    float drainBlock[kDrainBlock] {};        // analyser thread, under lock
    std::atomic<std::uint64_t> passes { 0 }; // raised by the analyser thread only
};
} // namespace Thudlantern
