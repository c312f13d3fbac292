#pragma once

#include "Analysis/Root/CalibrationResultForUI.h"
#include "Analysis/Snapshot/KickSnapshotStore.h"
#include "Analysis/Snapshot/KickSpectrumFrame.h"
#include "Analysis/Root/PitchTracker.h"
#include "Quillforge/Runtime/Threads/MessageThreadTicker.h"
#include "Quillforge/Runtime/Threads/WorkQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Thudlantern
{
// Finds the kick's root on request and keeps the kick spectrum snapshot fresh in between.
//
// Three threads share it. The audio thread feeds processBlock() and fills the capture; the
// message thread runs the 30 Hz state machine (timerCallback) and receives results; one worker
// thread tracks the pitch of finished captures and computes their snapshots. `state` is the
// hand-off: the audio thread owns the capture while the state is listening or capturing and hands
// it over with a release store of `captured`.
//
// Hosts choose the thread that prepares or destroys the plug-in. The cycle steps under a lock that
// prepare also takes, so prepare never meets a tick halfway through the capture; results are
// delivered to the owner after that lock is released, so prepare never waits for the owner (who
// sets parameters through the host) nor for the statistics file. The destructor waits for a whole
// tick, delivery included.
class RootCalibrator
{
public:
    // Millisecond counter; injectable so tests can drive the state machine on a simulated clock.
    using Clock = std::function<std::uint32_t()>;

    enum CycleState : int
    {
        kIdle = 0,
        kListening = 1,
        kCapturing = 2,
        kCaptured = 3, // capture finished, waiting for the timer to hand it to the worker
        kAnalysing = 4 // worker job queued or running
    };

    static constexpr int kTimerHz = 30;
    // With no audio the cycle only waits out its timeouts: a few looks a second keep a request's
    // answer prompt without waking the message thread thirty times a second.
    static constexpr int kSlowTimerHz = 4;

    enum class TickPace
    {
        paused,
        slow,
        full
    };
    static constexpr std::uint32_t kListenTimeoutMs = 3000;
    static constexpr std::uint32_t kAudioStalledMs = 2000;
    // A request has ended by this long after the press, result or not: its window, a one-second
    // capture, and a second to spare for hosts with long blocks.
    static constexpr std::uint32_t kRequestLimitMs = kListenTimeoutMs + 2000;
    static constexpr float kSilenceLevel = 0.02f; // below this the sidechain counts as silent
    static constexpr float kSignalLevel = 0.1f;   // onsets and "signal seen" need at least this

    // Starts ticking at once (the owner pauses it while there is nothing to listen to); the clock
    // must be safe to call from the audio thread and must not be changed afterwards.
    explicit RootCalibrator (Clock clockToUse = &juce::Time::getMillisecondCounter);
    // Any thread; waits for a tick in progress.
    ~RootCalibrator();

    RootCalibrator (const RootCalibrator&) = delete;
    RootCalibrator& operator= (const RootCalibrator&) = delete;

    // From prepareToPlay with the audio callback stopped, on whichever thread the host uses; waits
    // for a step of the cycle in progress, never for a delivery. Cancels the analysis of captures (snapshot clears and restores still
    // run), sizes the capture for the new rate and returns to idle.
    void prepare (double newSampleRate);

    // Audio thread, once per sample while the sidechain is usable: x is the conditioned sidechain
    // sample, level the calibrator feed envelope clamped to 0..1. Lock-free, never allocates.
    void processSample (float x, float level) noexcept;

    // processSample() of `numSamples` samples and their levels.
    void processBlock (const float* x, const float* level, int numSamples) noexcept;

    // Audio thread, at the start of every block.
    void stampBlockTime() noexcept { lastBlockTime.store (clock(), std::memory_order_relaxed); }

    // Audio thread, at the start of a block when the editor asked for it: forget the background
    // level and any onset in progress so the next kick is found at once.
    void resetOnsetDetector() noexcept;

    // Message thread: the user asked for a detection. A running automatic cycle becomes the
    // requested one; if it is still listening, the request gets a full window and a signal check
    // of its own.
    void startListening();

    // Message thread: whole seconds left of the listening countdown (1 to 3), 0 unless listening.
    int secondsLeft() const;

    // Message thread, 30 times a second; public so tests can step the cycle on their own clock. The
    // cycle steps under its lock; a result is delivered after the lock is released.
    void timerCallback();

    // Any thread: no tick runs after this returns (one in progress is waited for); timerCallback
    // still steps the cycle when called. The owner calls it before it destroys what onResult reaches.
    void stopTimer();

    // Any thread but a real-time one: sets how often the cycle steps. It moves only while the audio
    // runs (full pace) or someone watches it (slow pace is enough with no audio), so the owner
    // pauses it otherwise.
    void setTicking (TickPace pace);
    TickPace tickPace() const;
    bool isTicking() const { return tickPace() != TickPace::paused; }

    // Each posts a job to the worker and returns at once, holding only the lock that orders the
    // jobs: clearSpectrum on the message thread, restoreSpectrum on any thread but the audio one
    // (a host loads a project on a thread of its own).
    void clearSpectrum();
    void restoreSpectrum (const KickSpectrumFrame& frame);

    // Message thread: blocks until every worker job posted so far has run, or the timeout passes.
    // Returns whether the worker caught up. For tests and offline callers only.
    bool waitForWorker (int timeoutMs);

    // The snapshot's readers: the curve display, the punch analysis and state saving each acquire
    // their own triple buffer of the store; the reference peak may be used from any thread.
    KickSnapshotStore& getSnapshots() noexcept { return snapshots; }

    // State saving: the snapshot as it stands once the restores and clears posted so far have run.
    // A restore queued behind other instances' jobs on the shared worker is not waited for: its
    // frame is kept here until it has run, so a state saved right after a load keeps the snapshot
    // it loaded whatever the worker is busy with. The one reader of the saved-state snapshot: the
    // owner calls it under its own lock.
    KickSpectrumFrame snapshotToSave();

    CycleState getState() const noexcept { return (CycleState) state.load (std::memory_order_acquire); }
    bool isAutoStarted() const noexcept { return autoStarted.load (std::memory_order_relaxed); }

    // Set by the owner before the first tick; called on the message thread from timerCallback.
    std::function<void (const CalibrationResultForUI&)> onResult;
    // Counts each finished requested detection (not status 7); hit = status 0. Called on the worker
    // thread, so a statistics file held by another process holds up neither the message thread nor
    // a host's prepare; possibly after this calibrator is gone, so it must not reach its owner.
    std::function<void (bool hit)> recordDetection = [] (bool) {};

private:
    // What a step of the cycle has to tell the owner once the cycle's lock is released.
    struct Delivery
    {
        CalibrationResultForUI result;
        bool finishesDetection = false; // counted, and the cycle returns to idle after the owner saw it
    };

    std::optional<Delivery> advanceCycle();
    void startCycle (bool automatic);
    void postAnalysis (bool trackThePitch);
    std::optional<Delivery> finishAnalysis();
    void deliver (const Delivery& delivery);
    static Delivery noSignal();

    // What processSample() changes on every sample besides the capture.
    struct OnsetState
    {
        float floorLevel;
        bool wasAbove;
        int holdOff;
        std::int64_t silentSamples;
    };
    OnsetState loadOnsetState() const noexcept;
    void storeOnsetState (const OnsetState& s) noexcept;
    void step (OnsetState& s, float x, float level) noexcept;

    // Worker thread.
    void analyse (const std::vector<float>& samples, double rate, bool trackThePitch, std::uint32_t cycle);

    const Clock clock;

    std::atomic<int> state { kIdle };
    std::atomic<bool> autoStarted { false };
    std::atomic<bool> hasResultOnce { false };      // cleared by clearSpectrum's job on the worker
    std::atomic<std::int64_t> silentSamples { 0 };  // written by the audio thread only
    std::int64_t silenceLimit = 0;                  // set in prepare
    std::atomic<bool> needRefresh { false };        // cleared by the worker on a valid snapshot
    std::atomic<std::uint32_t> lastBlockTime { 0 }; // audio thread writes, timer reads; 0 until the first block

    // Audio thread while listening or capturing; the timer reads them after seeing kCaptured.
    juce::AudioBuffer<float> captureBuffer { 1, 0 };
    int captureLength = 0;
    int minimumCapture = 0;
    int capturePosition = 0;
    int capturedCount = 0;
    double capturedRate = 44100.0;

    // Onset detector: audio thread only (prepare runs with the audio callback stopped).
    double sampleRate = 44100.0;
    float floorLevel = 0.0f;
    bool wasAbove = false;
    int holdOff = 0;
    int holdOffLength = 0;
    float floorCoefficient = 0.0f;
    float onsetRatio = 1.0f;

    std::atomic<bool> signalSeen { false };   // set by the audio thread while listening
    std::atomic<bool> forceCapture { false }; // set by the timer, taken by the audio thread

    // Message thread.
    std::uint32_t listenStart = 0;
    std::uint32_t requestStart = 0; // when the running request was made
    std::uint32_t postedCycle = 0;  // id of the capture whose job was posted last

    // Written by the worker, read by the timer once finishedCycle equals postedCycle (acquire).
    PitchTrack pitchTrack;
    bool pitchTracked = false; // the finished job tracked the pitch (automatic jobs skip it)
    std::atomic<std::uint32_t> finishedCycle { 0 };

    KickSnapshotStore snapshots; // written by the worker only

    // What the last restore or clear still queued on the worker will leave as the snapshot, and
    // the number of that job; empty once it has run. Message and host threads and the worker.
    void settleQueuedSnapshot (std::uint64_t job);
    std::mutex queuedSnapshotLock; // guards the two below; never held while a job runs
    std::optional<KickSpectrumFrame> queuedSnapshot;
    std::uint64_t lastSnapshotJob = 0;

    // Held while the cycle steps, by prepare and by startListening; never while the owner is called.
    juce::CriticalSection cycleLock;

    // Serialises setTicking and tickPace; never held across a tick.
    mutable std::mutex paceLock;

    // Call timerCallback, at most one of them running; the full-pace ticker's lock spans every
    // tick, so stopTimer waits for a delivery too.
    Quillforge::MessageThreadTicker ticker, slowTicker;

    // Last, so it is destroyed (and its running job waited for) before anything its jobs touch.
    Quillforge::WorkQueue worker;
};
} // namespace Thudlantern
