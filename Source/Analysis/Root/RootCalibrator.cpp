#include "Analysis/Root/RootCalibrator.h"

#include "Analysis/Root/RootResult.h"

#include <cmath>
#include <memory>
#include <optional>

namespace Thudlantern
{
namespace
{
int samplesFor (double seconds, double rate) { return (int) std::ceil (seconds * rate); }

// The analysis of one capture is the only job prepare may drop, since a new rate makes its capture
// stale. Snapshot clears and restores always run: they carry the editor's and the saved state's word.
constexpr int kAnalysisJob = 1;
} // namespace

RootCalibrator::RootCalibrator (Clock clockToUse)
    : clock (std::move (clockToUse)), ticker ([this] { timerCallback(); }, kTimerHz),
      slowTicker ([this] { timerCallback(); }, kSlowTimerHz, false)
{
}

RootCalibrator::~RootCalibrator()
{
    // Stop the ticks first so none can post a job while the worker is being emptied; the pool
    // member is destroyed next and joins its thread before the store its jobs write goes away.
    stopTimer();
    worker.cancelAll();
}

void RootCalibrator::stopTimer()
{
    slowTicker.detach();
    ticker.detach();
}

void RootCalibrator::setTicking (TickPace pace)
{
    // Two callers on different threads must not interleave their switches: both tickers would end
    // up running, or neither with a pace asked for.
    const std::lock_guard<std::mutex> switching (paceLock);
    // Stop one before starting the other: two paces never tick at once.
    if (pace == TickPace::full)
    {
        slowTicker.setRunning (false);
        ticker.setRunning (true);
    }
    else
    {
        ticker.setRunning (false);
        slowTicker.setRunning (pace == TickPace::slow);
    }
}

RootCalibrator::TickPace RootCalibrator::tickPace() const
{
    const std::lock_guard<std::mutex> switching (paceLock);
    if (ticker.isRunning())
        return TickPace::full;
    return slowTicker.isRunning() ? TickPace::slow : TickPace::paused;
}

void RootCalibrator::prepare (double newSampleRate)
{
    const juce::ScopedLock sl (cycleLock);

    worker.cancel (kAnalysisJob);

    sampleRate = newSampleRate;
    captureLength = juce::jmax (1, samplesFor (1.0, sampleRate));
    minimumCapture = samplesFor (0.03, sampleRate);
    holdOffLength = samplesFor (0.12, sampleRate);
    floorCoefficient = (float) (1.0 - std::exp (-1.0 / (2.0 * sampleRate)));
    onsetRatio = (float) std::pow (10.0, 0.3); // +6 dB over the background
    silenceLimit = (std::int64_t) std::ceil (2.0 * sampleRate);

    if (captureBuffer.getNumSamples() != captureLength)
        captureBuffer.setSize (1, captureLength);
    captureBuffer.clear();

    capturePosition = 0;
    floorLevel = 0.0f;
    wasAbove = false;
    holdOff = 0;
    silentSamples.store (0);
    needRefresh.store (false);
    forceCapture.store (false);
    state.store (kIdle, std::memory_order_release);
}

void RootCalibrator::resetOnsetDetector() noexcept
{
    floorLevel = 0.0f;
    wasAbove = false;
    holdOff = 0;
}

RootCalibrator::OnsetState RootCalibrator::loadOnsetState() const noexcept
{
    return { floorLevel, wasAbove, holdOff, silentSamples.load (std::memory_order_relaxed) };
}

void RootCalibrator::storeOnsetState (const OnsetState& s) noexcept
{
    floorLevel = s.floorLevel;
    wasAbove = s.wasAbove;
    holdOff = s.holdOff;
}

inline void RootCalibrator::step (OnsetState& s, float x, float level) noexcept
{
    // Single writer: the count lives with the audio thread and is only published.
    s.silentSamples = level < kSilenceLevel ? s.silentSamples + 1 : 0;
    silentSamples.store (s.silentSamples, std::memory_order_relaxed);

    // The floor drops at once and rises slowly, so an onset is measured against the quiet
    // before the kick rather than against the kick's own tail.
    if (s.floorLevel > level)
        s.floorLevel = level;
    else
        s.floorLevel += (level - s.floorLevel) * floorCoefficient;

    const bool above = level >= kSignalLevel && level >= s.floorLevel * onsetRatio;
    const bool onset = above && ! s.wasAbove;
    s.wasAbove = above;

    if (s.holdOff > 0)
        --s.holdOff;

    const int current = state.load (std::memory_order_acquire);
    if (current == kListening)
    {
        if (level >= kSignalLevel)
            signalSeen.store (true, std::memory_order_relaxed);

        // Looked at before it is taken: an exchange on every listening sample would cost a locked
        // instruction each time, for a flag that is almost never raised.
        const bool start = (onset && s.holdOff == 0) ||
                           (forceCapture.load (std::memory_order_relaxed) && forceCapture.exchange (false, std::memory_order_relaxed));
        if (! start)
            return;

        // The timer may have just ended the cycle; never overwrite its transition.
        int expected = kListening;
        if (! state.compare_exchange_strong (expected, kCapturing, std::memory_order_acq_rel))
            return;

        capturePosition = 0;
        s.holdOff = holdOffLength;
    }
    else
    {
        if (forceCapture.load (std::memory_order_relaxed))
            forceCapture.store (false, std::memory_order_relaxed);

        if (current != kCapturing)
            return;
    }

    if (capturePosition < captureLength)
        captureBuffer.setSample (0, capturePosition++, x);

    const bool full = capturePosition >= captureLength;
    const bool diedAway = capturePosition >= minimumCapture && level < kSilenceLevel;
    if (full || diedAway)
    {
        capturedCount = capturePosition;
        capturedRate = sampleRate;
        // The timer may have given up on a request whose capture never finished; never overwrite that.
        int expected = kCapturing;
        state.compare_exchange_strong (expected, kCaptured, std::memory_order_acq_rel);
    }
}

void RootCalibrator::processSample (float x, float level) noexcept
{
    auto s = loadOnsetState();
    step (s, x, level);
    storeOnsetState (s);
}

void RootCalibrator::processBlock (const float* x, const float* level, int numSamples) noexcept
{
    // The onset detector's state in locals for the block: as members, the atomics around them
    // would send them through memory on every sample, and the floor's recursion with them.
    auto s = loadOnsetState();
    for (int i = 0; i < numSamples; ++i)
        step (s, x[i], level[i]);
    storeOnsetState (s);
}

void RootCalibrator::startCycle (bool automatic)
{
    listenStart = clock();
    autoStarted.store (automatic);
    signalSeen.store (false);
    forceCapture.store (false);

    int expected = kIdle;
    state.compare_exchange_strong (expected, kListening, std::memory_order_acq_rel);
}

void RootCalibrator::startListening()
{
    const juce::ScopedLock sl (cycleLock);

    // Only the message thread leaves idle, so checking first and then swapping cannot race.
    const int current = state.load (std::memory_order_acquire);
    if (current == kIdle)
    {
        requestStart = clock();
        startCycle (false);
        return;
    }
    if (! autoStarted.load())
        return; // a request is already running

    requestStart = clock();

    // An automatic cycle's window may be nearly over, and the signal it saw came before the press:
    // the request listens for its own full window and checks for a signal of its own.
    if (current == kListening)
    {
        listenStart = clock();
        signalSeen.store (false);
        forceCapture.store (false);
    }
    autoStarted.store (false);
}

int RootCalibrator::secondsLeft() const
{
    if (state.load (std::memory_order_acquire) != kListening)
        return 0;

    const auto elapsedMs = (double) (std::uint32_t) (clock() - listenStart);
    return juce::jlimit (1, 3, (int) std::ceil (3.0 - elapsedMs / 1000.0));
}

void RootCalibrator::timerCallback()
{
    // The ticker's lock spans the whole tick, so the owner is not destroyed under a delivery.
    const juce::ScopedLock whole (ticker.lock());
    std::optional<Delivery> delivery;
    {
        const juce::ScopedLock stepping (cycleLock);
        delivery = advanceCycle();
    }
    if (delivery.has_value())
        deliver (*delivery);
}

std::optional<RootCalibrator::Delivery> RootCalibrator::advanceCycle()
{
    if (silenceLimit > 0 && silentSamples.load (std::memory_order_relaxed) >= silenceLimit)
        needRefresh.store (true);

    const auto blockTime = lastBlockTime.load (std::memory_order_relaxed);
    if (blockTime != 0 && (std::uint32_t) (clock() - blockTime) > kAudioStalledMs)
        needRefresh.store (true);

    auto current = state.load (std::memory_order_acquire);
    const bool waitingForAudio = current == kListening || current == kCapturing;
    if (waitingForAudio && ! autoStarted.load() && (std::uint32_t) (clock() - requestStart) > kRequestLimitMs)
    {
        // The forced capture never started or the capture never finished: the host stopped calling
        // back, or the sidechain became unusable. The request ends all the same.
        if (state.compare_exchange_strong (current, kIdle, std::memory_order_acq_rel))
        {
            forceCapture.store (false);
            return noSignal();
        }
        return {};
    }

    switch (current)
    {
        case kIdle:
            if (! hasResultOnce.load() || ! snapshots.stagingIsValid() || needRefresh.load())
                startCycle (true);
            break;

        case kListening:
        {
            if ((std::uint32_t) (clock() - listenStart) <= kListenTimeoutMs)
                break;

            if (signalSeen.load (std::memory_order_relaxed))
            {
                // Something is playing but no clear onset came: take whatever is there.
                forceCapture.store (true, std::memory_order_relaxed);
                break;
            }

            int expected = kListening;
            if (! state.compare_exchange_strong (expected, kIdle, std::memory_order_acq_rel))
                break;

            if (! autoStarted.load())
                return noSignal();
            break;
        }

        case kCaptured:
            state.store (kAnalysing, std::memory_order_release);
            postAnalysis (! autoStarted.load());
            break;

        case kAnalysing: return finishAnalysis();

        case kCapturing:
        default: break;
    }
    return {};
}

RootCalibrator::Delivery RootCalibrator::noSignal()
{
    Delivery delivery;
    delivery.result.status = CalibrationResultForUI::kNoSidechainSignal;
    delivery.result.statusText = "NO SIDECHAIN INPUT SIGNAL";
    return delivery;
}

void RootCalibrator::postAnalysis (bool trackThePitch)
{
    // The capture buffer stays untouched until the state leaves analysing, so a late pitch track
    // can copy it again.
    std::vector<float> samples (captureBuffer.getReadPointer (0), captureBuffer.getReadPointer (0) + capturedCount);
    const auto rate = capturedRate;
    const auto cycle = ++postedCycle;

    worker.post ([this, samples = std::move (samples), rate, trackThePitch, cycle] { analyse (samples, rate, trackThePitch, cycle); },
                 kAnalysisJob);
}

void RootCalibrator::analyse (const std::vector<float>& samples, double rate, bool trackThePitch, std::uint32_t cycle)
{
    const auto count = (int) samples.size();

    pitchTracked = trackThePitch;
    if (trackThePitch)
        pitchTrack = trackPitch (samples.data(), count, rate);

    if (snapshots.publishSnapshot (samples.data(), count, rate))
        needRefresh.store (false);

    // Release: the timer reads pitchTrack and the strongest frequency after seeing this.
    finishedCycle.store (cycle, std::memory_order_release);
}

std::optional<RootCalibrator::Delivery> RootCalibrator::finishAnalysis()
{
    if (finishedCycle.load (std::memory_order_acquire) != postedCycle)
        return {};

    if (autoStarted.load())
    {
        state.store (kIdle, std::memory_order_release);
        return {};
    }

    // The user asked while an automatic capture was already with the worker, which skipped the
    // pitch. Track this very capture rather than report an older detection or none at all.
    if (! pitchTracked)
    {
        postAnalysis (true);
        return {};
    }

    std::optional<double> strongest;
    if (snapshots.getHasStrongest())
        strongest = snapshots.getStrongestFrequency();

    return Delivery { rootResultFromTrack (pitchTrack, strongest), true };
}

void RootCalibrator::deliver (const Delivery& delivery)
{
    const auto& result = delivery.result;
    if (delivery.finishesDetection)
    {
        // The count waits for the file lock of every instance on the machine: the worker does it,
        // even when this instance is destroyed before the worker gets to it.
        if (recordDetection)
            worker.postDetached ([record = recordDetection, hit = result.status == CalibrationResultForUI::kRootFound] { record (hit); });
        hasResultOnce.store (true);
    }

    // The cycle stays out of idle while the owner applies the result, so its own root changes are
    // not taken for the user's.
    if (onResult)
        onResult (result);

    if (delivery.finishesDetection)
    {
        // A prepare meanwhile has already returned the cycle to idle, and nothing else leaves it.
        int expected = kAnalysing;
        state.compare_exchange_strong (expected, kIdle, std::memory_order_acq_rel);
    }
}

void RootCalibrator::clearSpectrum()
{
    // Posted under the lock, so the jobs' numbers follow the worker's order.
    const std::lock_guard<std::mutex> lock (queuedSnapshotLock);
    const auto job = ++lastSnapshotJob;
    queuedSnapshot = KickSpectrumFrame {};
    worker.post (
        [this, job]
        {
            snapshots.clear();
            hasResultOnce.store (false);
            settleQueuedSnapshot (job);
        });
}

void RootCalibrator::restoreSpectrum (const KickSpectrumFrame& frame)
{
    // The job owns its copy: the caller's frame may be gone before the worker gets to it.
    auto copy = std::make_shared<KickSpectrumFrame> (frame);
    const std::lock_guard<std::mutex> lock (queuedSnapshotLock);
    const auto job = ++lastSnapshotJob;
    queuedSnapshot = frame;
    worker.post (
        [this, copy, job]
        {
            snapshots.restore (*copy);
            settleQueuedSnapshot (job);
        });
}

void RootCalibrator::settleQueuedSnapshot (std::uint64_t job)
{
    // The store has published the job's frame by now, so a save finds it there from here on; a
    // later restore or clear still queued keeps its own frame here.
    const std::lock_guard<std::mutex> lock (queuedSnapshotLock);
    if (lastSnapshotJob == job)
        queuedSnapshot.reset();
}

KickSpectrumFrame RootCalibrator::snapshotToSave()
{
    const std::lock_guard<std::mutex> lock (queuedSnapshotLock);
    if (queuedSnapshot.has_value())
        return *queuedSnapshot;
    return snapshots.stateSnapshots.acquire();
}

bool RootCalibrator::waitForWorker (int timeoutMs) { return worker.waitUntilDone (timeoutMs); }
} // namespace Thudlantern
