#include "support/AllocationCounter.h"
#include "Analysis/Root/RootCalibrator.h"

#include "support/BusyJobThread.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Thudlantern;

namespace
{
using State = RootCalibrator::CycleState;

// A test name from a case's name: the test framework takes letters, digits and underscores only.
std::string caseName (std::string name)
{
    for (auto& ch : name)
        if (ch == ' ' || ch == '-')
            ch = '_';
    return name;
}

// Plays the host's part: blocks of samples with the processor's calibrator feed envelope, the
// block time stamp, and the 30 Hz timer, all on a simulated millisecond clock. Nothing sleeps;
// only the worker is waited for, and that wait is bounded.
class CalibratorHarness : public ::testing::Test
{
public:
    static constexpr int kBlockSize = 256;

    void SetUp() override { build (44100.0); }

    void build (double rate)
    {
        calibrator.reset();
        sampleRate = rate;
        calibrator = std::make_unique<RootCalibrator> ([this] { return clockMs.load(); });
        // The tests step the state machine themselves; a real tick would interleave at random.
        calibrator->stopTimer();
        calibrator->prepare (rate);
        calibrator->onResult = [this] (const CalibrationResultForUI& r) { results.push_back (r); };
        calibrator->recordDetection = [this] (bool hit)
        {
            const std::lock_guard<std::mutex> lock (detectionsMutex);
            detections.push_back (hit);
        };
        envelope = 0.0f;
    }

    // The processor's feed: 1 ms rise, 30 ms fall on |x|, clamped to 0..1.
    float feedEnvelope (float x)
    {
        const float a = std::abs (x);
        const double tau = a > envelope ? 0.001 : 0.03;
        const auto c = (float) std::exp (-1.0 / (tau * sampleRate));
        envelope = (1.0f - c) * a + c * envelope;
        return juce::jlimit (0.0f, 1.0f, envelope);
    }

    // fixedLevel replaces the feed envelope, for cases that need level and sample apart.
    void play (const std::vector<float>& x, std::optional<float> fixedLevel = std::nullopt)
    {
        float levels[kBlockSize];
        for (size_t start = 0; start < x.size(); start += kBlockSize)
        {
            calibrator->stampBlockTime();
            const auto end = std::min (x.size(), start + kBlockSize);
            for (auto i = start; i < end; ++i)
            {
                const float level = feedEnvelope (x[i]);
                levels[i - start] = fixedLevel.value_or (level);
            }
            calibrator->processBlock (x.data() + start, levels, (int) (end - start));
            advance ((double) (end - start) * 1000.0 / sampleRate);
        }
    }

    void playSilence (double seconds) { play (std::vector<float> ((size_t) (seconds * sampleRate), 0.0f)); }

    void advance (double ms)
    {
        timeMs += ms;
        clockMs.store ((std::uint32_t) timeMs);
        while (timeMs >= nextTickMs)
        {
            nextTickMs += 1000.0 / RootCalibrator::kTimerHz;
            calibrator->timerCallback();
        }
    }

    // Ticks on (no audio) until the cycle is back to idle, letting the worker finish each job.
    bool settle()
    {
        for (int i = 0; i < 20; ++i)
        {
            if (calibrator->getState() == State::kAnalysing && ! calibrator->waitForWorker (5000))
                return false;
            timeMs += 1000.0 / RootCalibrator::kTimerHz;
            clockMs.store ((std::uint32_t) timeMs);
            calibrator->timerCallback();
            if (calibrator->getState() == State::kIdle)
                return true;
        }
        return false;
    }

    // A kick just longer than one capture, so the capture fills up in the last blocks and at most
    // one tick follows; the capture is then with the worker and nothing has been reported yet.
    void playKickIntoWorker()
    {
        play (kickAt (55.0, 1.01, sampleRate));
        if (calibrator->getState() == State::kCaptured)
            calibrator->timerCallback();
    }

    static std::vector<float> kickAt (double rootHz, double seconds, double rate)
    {
        Synthetic::KickShape shape;
        shape.rootHz = rootHz;
        return Synthetic::kick (shape, seconds, rate);
    }

    double sampleRate = 44100.0;
    double timeMs = 5000.0;
    double nextTickMs = 5000.0;
    std::atomic<std::uint32_t> clockMs { 5000 };
    float envelope = 0.0f;
    std::vector<CalibrationResultForUI> results;
    // The counts of finished detections, which the worker records; read through recorded().
    std::vector<bool> detections;
    std::mutex detectionsMutex;

    std::vector<bool> recorded()
    {
        EXPECT_TRUE (calibrator->waitForWorker (5000));
        const std::lock_guard<std::mutex> lock (detectionsMutex);
        return detections;
    }
    std::unique_ptr<RootCalibrator> calibrator;
};

// ---------------------------------------------------------------------------------------------
// Requested detections

TEST_F (CalibratorHarness, RequestedDetectionReportsTheKickRoot)
{
    calibrator->startListening();
    playSilence (0.1);
    play (kickAt (55.0, 1.2, sampleRate));
    ASSERT_TRUE (settle());

    ASSERT_EQ (results.size(), 1u);
    const auto& r = results[0];
    EXPECT_LE (r.status, CalibrationResultForUI::kRootFoundWide);
    EXPECT_EQ (r.rootIndex, 9);
    EXPECT_EQ (r.octIndex, 0);
    EXPECT_NEAR (r.tuneSemitones, 0.0f, 0.3f);
    EXPECT_GT (r.confidence, 0);

    const auto text = r.statusText.toStdString();
    EXPECT_EQ (text, std::to_string (r.confidence) + "% SURE KICK ROOT = A1");

    const auto counted = recorded();
    ASSERT_EQ (counted.size(), 1u);
    EXPECT_EQ (counted[0], r.status == CalibrationResultForUI::kRootFound);

    // The same capture refreshed the snapshot every reader sees.
    EXPECT_TRUE (calibrator->getSnapshots().stagingIsValid());
    EXPECT_TRUE (calibrator->getSnapshots().displaySnapshots.acquire().valid);
    EXPECT_TRUE (calibrator->getSnapshots().stateSnapshots.acquire().valid);
}

struct FailureCase
{
    const char* name;
    int status;
    std::function<std::vector<float> (double rate)> signal;
    std::optional<float> fixedLevel;
};

// Frequency moving as exp2 (octaves x sin (2 pi rate t)) around a centre.
std::vector<float> wobble (double centreHz, double octaves, double wobbleHz, double seconds, double rate)
{
    std::vector<float> x ((size_t) (seconds * rate));
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / rate;
        x[i] = (float) (0.5 * std::sin (phase));
        phase += Synthetic::kTwoPi * centreHz * std::exp2 (octaves * std::sin (Synthetic::kTwoPi * wobbleHz * t)) / rate;
    }
    return x;
}

// Uniform and deterministic.
std::vector<float> noise (double amplitude, double seconds, double rate)
{
    std::vector<float> x ((size_t) (seconds * rate));
    std::uint32_t state = 0x2468aceu;
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        v = (float) (amplitude * ((double) (state >> 8) / 8388608.0 - 1.0));
    }
    return x;
}

std::vector<float> withSilenceAfter (std::vector<float> x, double seconds, double rate)
{
    x.resize (x.size() + (size_t) (seconds * rate), 0.0f);
    return x;
}

const FailureCase kFailures[] = {
    // Dies away before one 0.12 s analysis frame is complete.
    { "too short", CalibrationResultForUI::kTooFewFrames,
      [] (double rate) { return withSilenceAfter (Synthetic::tone (55.0, 0.01, rate), 0.5, rate); }, std::nullopt },
    // A loud feed over faint noise: the loudness rule sees the captured samples only.
    { "too quiet", CalibrationResultForUI::kTooQuiet, [] (double rate) { return noise (0.02, 1.2, rate); },
      0.5f },
    { "gliding", CalibrationResultForUI::kGlide,
      [] (double rate) { return Synthetic::glide (110.0, -1800.0, 1.2, rate); }, std::nullopt },
    { "wandering", CalibrationResultForUI::kPitchRangeTooWide,
      [] (double rate) { return wobble (60.0, 0.75, 3.0, 1.2, rate); }, std::nullopt },
    // Steady, but below the tracker's range: every frame hits the edge of its search.
    { "steady out of range", CalibrationResultForUI::kNoStableSegment,
      [] (double rate) { return Synthetic::tone (20.0, 1.2, rate); }, std::nullopt },
};

void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }

class CalibratorFailures : public CalibratorHarness, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (CalibratorFailures, ReportStatusAndFallBackToTheStrongestFrequency)
{
    const auto& c = GetParam();
    calibrator->startListening();
    playSilence (0.05);
    play (c.signal (sampleRate), c.fixedLevel);
    ASSERT_TRUE (settle());

    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].status, c.status);
    EXPECT_TRUE (results[0].statusText.isEmpty());
    EXPECT_EQ (results[0].confidence, 0);
    // Every capture here is long enough for a snapshot, so the failure carries its peak.
    EXPECT_TRUE (results[0].hasStrongest);
    EXPECT_EQ (recorded(), std::vector<bool> { false });
}

INSTANTIATE_TEST_SUITE_P (Statuses, CalibratorFailures, ::testing::ValuesIn (kFailures),
                          [] (const auto& info) { return caseName (info.param.name); });

TEST_F (CalibratorHarness, RequestWithoutSidechainSignalReportsNoSignalAfterThreeSeconds)
{
    calibrator->startListening();
    playSilence (2.9);
    EXPECT_TRUE (results.empty());
    EXPECT_EQ (calibrator->getState(), State::kListening);

    playSilence (0.2);
    ASSERT_EQ (results.size(), 1u);
    const auto& r = results[0];
    EXPECT_EQ (r.status, CalibrationResultForUI::kNoSidechainSignal);
    EXPECT_EQ (r.statusText, juce::String ("NO SIDECHAIN INPUT SIGNAL"));
    EXPECT_EQ (r.rootIndex, 0);
    EXPECT_EQ (r.octIndex, 0);
    EXPECT_EQ (r.tuneSemitones, 0.0f);
    EXPECT_EQ (r.confidence, 0);
    EXPECT_FALSE (r.hasStrongest);
    // Not a detection: the statistics count only analysed kicks.
    EXPECT_TRUE (recorded().empty());
}

TEST_F (CalibratorHarness, SignalWithoutOnsetIsCapturedOnceTheWaitRunsOut)
{
    // A steady tone long enough for the background floor to catch up: no onset stands out.
    const auto tone = Synthetic::tone (55.0, 7.0, sampleRate);
    const auto lead = (std::ptrdiff_t) (2.5 * sampleRate);
    play ({ tone.begin(), tone.begin() + lead });

    calibrator->startListening();
    play ({ tone.begin() + lead, tone.end() });
    ASSERT_TRUE (settle());

    ASSERT_EQ (results.size(), 1u);
    EXPECT_LE (results[0].status, CalibrationResultForUI::kRootFoundWide);
    EXPECT_EQ (results[0].rootIndex, 9);
    EXPECT_EQ (recorded().size(), 1u);
}

// Once a signal was seen, the request waits for audio to make its capture. Audio that stops coming
// must not keep it waiting for ever: it ends in one "no signal" result, and a new press starts anew.
struct AudioStopCase
{
    const char* name;
    bool blocksGoOn;    // the host still calls back, but the sidechain feed has stopped
    double beforeStopS; // signal fed after the press, before the audio stops
};

void PrintTo (const AudioStopCase& c, std::ostream* os) { *os << c.name; }

class RequestWhenAudioStops : public CalibratorHarness, public ::testing::WithParamInterface<AudioStopCase>
{
};

const AudioStopCase kAudioStops[] = {
    { "host stops while listening", false, 1.0 },
    { "sidechain unusable while listening", true, 1.0 },
    { "host stops mid capture", false, 3.2 },
    { "sidechain unusable mid capture", true, 3.2 },
};

TEST_P (RequestWhenAudioStops, EndsInOneResultAndANewPressStartsAnew)
{
    const auto& c = GetParam();
    // Loud since before the press: a signal is seen but no onset, so a capture is forced after 3 s.
    for (int i = 0; i < kBlockSize; ++i)
        calibrator->processSample (0.0f, 0.5f);
    calibrator->startListening();
    play (std::vector<float> ((size_t) (c.beforeStopS * sampleRate), 0.0f), 0.5f);
    ASSERT_EQ (calibrator->getState(), c.beforeStopS > 3.0 ? State::kCapturing : State::kListening);

    const auto blockMs = kBlockSize * 1000.0 / sampleRate;
    for (double ms = 0; ms < 10000.0; ms += blockMs)
    {
        if (c.blocksGoOn)
            calibrator->stampBlockTime();
        advance (blockMs);
        if (timeMs - 5000.0 <= RootCalibrator::kRequestLimitMs)
        {
            EXPECT_TRUE (results.empty()) << "at " << timeMs - 5000.0 << " ms";
        }
    }
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].status, CalibrationResultForUI::kNoSidechainSignal);
    EXPECT_EQ (results[0].statusText, juce::String ("NO SIDECHAIN INPUT SIGNAL"));
    EXPECT_TRUE (recorded().empty());

    // A new press is a new request; nothing of the old one (no forced capture) carries over.
    calibrator->startListening();
    EXPECT_FALSE (calibrator->isAutoStarted());
    EXPECT_EQ (calibrator->getState(), State::kListening);
    EXPECT_EQ (calibrator->secondsLeft(), 3);
    playSilence (3.1);
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[1].status, CalibrationResultForUI::kNoSidechainSignal);
}

INSTANTIATE_TEST_SUITE_P (Cases, RequestWhenAudioStops, ::testing::ValuesIn (kAudioStops),
                          [] (const auto& info) { return caseName (info.param.name); });

TEST_F (CalibratorHarness, SecondsLeftCountsDownWhileListening)
{
    EXPECT_EQ (calibrator->secondsLeft(), 0);
    calibrator->startListening();

    const struct
    {
        double elapsedMs;
        int expected;
    } steps[] = { { 0, 3 }, { 999, 3 }, { 1000, 2 }, { 2500, 1 }, { 2999, 1 } };

    const auto start = clockMs.load();
    for (const auto& s : steps)
    {
        clockMs.store (start + (std::uint32_t) s.elapsedMs);
        EXPECT_EQ (calibrator->secondsLeft(), s.expected) << s.elapsedMs;
    }
}

// ---------------------------------------------------------------------------------------------
// Automatic cycles

TEST_F (CalibratorHarness, AutomaticCyclesRefreshTheSnapshotButNeverReport)
{
    for (int kick = 0; kick < 3; ++kick)
    {
        playSilence (0.3);
        play (kickAt (55.0, 1.2, sampleRate));
        ASSERT_TRUE (calibrator->waitForWorker (5000));
    }
    playSilence (0.2);

    EXPECT_TRUE (calibrator->getSnapshots().stagingIsValid());
    EXPECT_TRUE (results.empty());
    EXPECT_TRUE (recorded().empty());
    // No requested detection has finished, so it keeps listening by itself.
    EXPECT_TRUE (calibrator->isAutoStarted());
}

TEST_F (CalibratorHarness, RequestDuringAutomaticListeningTakesOverTheCycle)
{
    calibrator->timerCallback();
    ASSERT_EQ (calibrator->getState(), State::kListening);
    ASSERT_TRUE (calibrator->isAutoStarted());

    calibrator->startListening();
    EXPECT_EQ (calibrator->getState(), State::kListening);
    EXPECT_FALSE (calibrator->isAutoStarted());

    play (kickAt (55.0, 1.2, sampleRate));
    ASSERT_TRUE (settle());
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].rootIndex, 9);
}

// Pressed late in an automatic window, a request still waits its own three seconds and judges the
// sidechain by what it hears after the press: here silence, so "no signal" and no capture.
class RequestLateInAnAutomaticWindow : public CalibratorHarness, public ::testing::WithParamInterface<bool>
{
};

TEST_P (RequestLateInAnAutomaticWindow, GetsItsOwnWindowAndSignalCheck)
{
    const bool automaticCycleHeardASignal = GetParam();
    // Loud since before the cycle began: the automatic cycle sees a signal but never an onset.
    const float level = automaticCycleHeardASignal ? 0.5f : 0.0f;
    for (int i = 0; i < kBlockSize; ++i)
        calibrator->processSample (0.0f, level);
    calibrator->timerCallback();
    ASSERT_EQ (calibrator->getState(), State::kListening);
    ASSERT_TRUE (calibrator->isAutoStarted());
    play (std::vector<float> ((size_t) (2.9 * sampleRate), 0.0f), level);
    ASSERT_EQ (calibrator->getState(), State::kListening);

    calibrator->startListening();
    EXPECT_EQ (calibrator->secondsLeft(), 3);
    playSilence (2.9);
    EXPECT_TRUE (results.empty());
    EXPECT_EQ (calibrator->getState(), State::kListening);

    playSilence (0.2);
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].status, CalibrationResultForUI::kNoSidechainSignal);
    EXPECT_TRUE (recorded().empty());
}

INSTANTIATE_TEST_SUITE_P (AutomaticCycle, RequestLateInAnAutomaticWindow, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "heard_a_signal" : "silent"; });

// The worker skips the pitch for automatic captures. A request that arrives after such a capture
// went to the worker must still report on that kick, not on an older track or an empty one.
TEST_F (CalibratorHarness, RequestAfterAnAutomaticCaptureWasPostedTracksThatCapture)
{
    calibrator->timerCallback();
    ASSERT_TRUE (calibrator->isAutoStarted());
    playKickIntoWorker();
    ASSERT_EQ (calibrator->getState(), State::kAnalysing);

    calibrator->startListening();
    ASSERT_TRUE (settle());

    ASSERT_EQ (results.size(), 1u);
    EXPECT_LE (results[0].status, CalibrationResultForUI::kRootFoundWide);
    EXPECT_EQ (results[0].rootIndex, 9);
    EXPECT_EQ (results[0].octIndex, 0);
}

// After a finished detection with a valid snapshot the calibrator rests, until something says the
// snapshot may be stale.
struct RestCase
{
    const char* name;
    std::function<void (CalibratorHarness&)> event;
    bool startsAutomaticCycle;
};

class CalibratorRest : public CalibratorHarness, public ::testing::WithParamInterface<RestCase>
{
};

const RestCase kRestCases[] = {
    { "nothing happens", [] (CalibratorHarness&) {}, false },
    { "one and a half seconds of silence", [] (CalibratorHarness& h) { h.playSilence (1.5); }, false },
    { "two seconds of silence", [] (CalibratorHarness& h) { h.playSilence (2.1); }, true },
    // The host stops calling back: the clock runs on without blocks.
    { "audio stalls", [] (CalibratorHarness& h) { h.clockMs.store (h.clockMs.load() + 2100); }, true },
    { "spectrum cleared",
      [] (CalibratorHarness& h)
      {
          h.calibrator->clearSpectrum();
          ASSERT_TRUE (h.calibrator->waitForWorker (5000));
          EXPECT_FALSE (h.calibrator->getSnapshots().stagingIsValid());
      },
      true },
};

TEST_P (CalibratorRest, RestartsOnlyWhenTheSnapshotMayBeStale)
{
    calibrator->startListening();
    playSilence (0.1);
    play (kickAt (55.0, 1.2, sampleRate), 0.5f); // a steady feed: no silence counted so far
    ASSERT_TRUE (settle());
    ASSERT_EQ (results.size(), 1u);

    GetParam().event (*this);
    calibrator->timerCallback();

    EXPECT_EQ (calibrator->getState() == State::kListening, GetParam().startsAutomaticCycle);
    if (GetParam().startsAutomaticCycle)
    {
        EXPECT_TRUE (calibrator->isAutoStarted());
    }
    EXPECT_EQ (results.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P (Events, CalibratorRest, ::testing::ValuesIn (kRestCases),
                          [] (const auto& info) { return caseName (info.param.name); });

// ---------------------------------------------------------------------------------------------
// Capture boundaries and the onset detector, at a tiny rate where every sample counts:
// 200 Hz gives a minimum capture of 6 samples and a hold-off of 24.

class TinyRateCalibrator : public CalibratorHarness
{
public:
    void SetUp() override { build (200.0); }

    void feed (int count, float level)
    {
        for (int i = 0; i < count; ++i)
            calibrator->processSample (0.5f * (float) std::sin (0.7 * ++sampleIndex), level);
    }

    int sampleIndex = 0;
};

// The snapshot needs 8 samples: a capture of 8 is analysed, one of 7 leaves no snapshot and so no
// fallback position.
TEST_F (TinyRateCalibrator, EightSampleCaptureGivesASnapshotSevenDoNot)
{
    for (const auto& [count, snapshot] : { std::pair { 8, true }, std::pair { 7, false } })
    {
        SCOPED_TRACE (count);
        build (200.0);
        results.clear();
        calibrator->startListening();
        feed (count - 1, 0.5f);
        feed (1, 0.0f); // the kick has died away: the capture ends with this sample
        ASSERT_EQ (calibrator->getState(), State::kCaptured);
        ASSERT_TRUE (settle());

        ASSERT_EQ (results.size(), 1u);
        EXPECT_EQ (results[0].status, CalibrationResultForUI::kTooFewFrames);
        EXPECT_EQ (results[0].hasStrongest, snapshot);
        EXPECT_EQ (calibrator->getSnapshots().stagingIsValid(), snapshot);
    }
}

TEST_F (TinyRateCalibrator, CaptureDoesNotEndBeforeTheMinimum)
{
    calibrator->startListening();
    feed (1, 0.5f);
    feed (4, 0.0f);
    EXPECT_EQ (calibrator->getState(), State::kCapturing);
    feed (1, 0.0f);
    EXPECT_EQ (calibrator->getState(), State::kCaptured);
}

struct OnsetCase
{
    const char* name;
    std::function<void (TinyRateCalibrator&)> prime; // leaves the calibrator listening
};

class OnsetReset : public TinyRateCalibrator, public ::testing::WithParamInterface<std::tuple<OnsetCase, bool>>
{
};

const OnsetCase kOnsetCases[] = {
    // Three seconds at 0.3 raise the floor to about 0.23: a step to 0.4 is under +6 dB.
    { "floor raised by a steady level",
      [] (TinyRateCalibrator& t)
      {
          t.feed (600, 0.3f);
          t.calibrator->startListening();
      } },
    // Loud from before listening began: the onset already happened.
    { "level above since before listening",
      [] (TinyRateCalibrator& t)
      {
          t.feed (20, 0.4f);
          t.calibrator->startListening();
      } },
    // A capture just ended: the hold-off of 24 samples still runs.
    { "hold-off after a capture",
      [] (TinyRateCalibrator& t)
      {
          t.calibrator->startListening();
          t.feed (6, 0.5f);
          t.feed (1, 0.0f);
          ASSERT_TRUE (t.settle());
          t.calibrator->startListening();
          t.feed (1, 0.0f);
      } },
};

TEST_P (OnsetReset, ResetLetsTheNextKickStartACapture)
{
    const auto& [onsetCase, reset] = GetParam();
    onsetCase.prime (*this);
    ASSERT_EQ (calibrator->getState(), State::kListening);

    if (reset)
        calibrator->resetOnsetDetector();
    feed (3, 0.4f);

    EXPECT_EQ (calibrator->getState() == State::kCapturing, reset);
}

INSTANTIATE_TEST_SUITE_P (Cases, OnsetReset, ::testing::Combine (::testing::ValuesIn (kOnsetCases), ::testing::Bool()),
                          [] (const auto& info) {
                              return caseName (std::string (std::get<0> (info.param).name) +
                                               (std::get<1> (info.param) ? "_reset" : "_no_reset"));
                          });

// ---------------------------------------------------------------------------------------------
// Lifetimes and the audio thread

TEST_F (CalibratorHarness, DestroyingMidAnalysisReturns)
{
    calibrator->startListening();
    playKickIntoWorker();
    ASSERT_EQ (calibrator->getState(), State::kAnalysing);
    // More work queued behind the running job; the destructor drops it.
    calibrator->clearSpectrum();
    calibrator->restoreSpectrum (KickSpectrumFrame {});

    calibrator.reset();
    EXPECT_TRUE (results.empty());
}

TEST_F (CalibratorHarness, PrepareMidAnalysisReturnsToIdleAndIgnoresTheOldJob)
{
    calibrator->startListening();
    playKickIntoWorker();
    ASSERT_EQ (calibrator->getState(), State::kAnalysing);

    calibrator->prepare (48000.0);
    EXPECT_EQ (calibrator->getState(), State::kIdle);
    ASSERT_TRUE (calibrator->waitForWorker (5000));
    calibrator->timerCallback(); // idle with no result yet: an automatic cycle, nothing reported
    EXPECT_TRUE (results.empty());
}

// Hosts load a saved state before they prepare: the snapshot restore queued by the load must
// survive prepare, which drops only analyses of captures made at the old rate.
TEST_F (CalibratorHarness, PrepareDropsQueuedAnalysisButNeverASnapshotRestore)
{
    KickSpectrumFrame saved {};
    for (int i = 0; i < kDisplayPoints; ++i)
        saved.bins[i] = (float) i / (float) (kDisplayPoints - 1);
    saved.peak = 0.25f;
    saved.valid = true;

    // A requested capture: its pitch track keeps the worker busy while the rest queues behind it.
    calibrator->startListening();
    playKickIntoWorker();
    ASSERT_EQ (calibrator->getState(), State::kAnalysing);
    calibrator->restoreSpectrum (saved);
    calibrator->prepare (48000.0);

    ASSERT_TRUE (calibrator->waitForWorker (5000));
    const auto& stored = calibrator->getSnapshots().stateSnapshots.acquire();
    ASSERT_TRUE (stored.valid);
    EXPECT_FLOAT_EQ (stored.peak, saved.peak);
    EXPECT_FLOAT_EQ (stored.bins[kDisplayPoints - 1], 1.0f);
}

// A save asks for the snapshot as the restores and clears posted so far leave it, whether or not
// the shared job thread has got to them: another instance may be holding it for seconds.
struct QueuedSnapshotCase
{
    const char* name;
    const char* jobs;  // in order: 'a' and 'b' restore two saved snapshots, 'c' clears
    char savedBefore;  // what a save finds while the jobs wait: 'a', 'b' or '-' for none
};

const QueuedSnapshotCase kQueuedSnapshots[] = {
    { "restore", "a", 'a' },
    { "restore then clear", "ac", '-' },
    { "clear then restore", "ca", 'a' },
    { "two restores", "ab", 'b' },
    { "restore clear restore", "bca", 'a' },
};

class QueuedSnapshots : public CalibratorHarness, public ::testing::WithParamInterface<QueuedSnapshotCase>
{
};

TEST_P (QueuedSnapshots, ASaveFindsWhatTheQueuedJobsWillLeave)
{
    auto savedFrame = [] (float peak)
    {
        KickSpectrumFrame frame {};
        frame.bins[100] = 1.0f;
        frame.peak = peak;
        frame.valid = true;
        return frame;
    };
    auto name = [] (const KickSpectrumFrame& frame) { return ! frame.valid ? '-' : frame.peak == 1.0f ? 'a' : 'b'; };

    Testing::BusyJobThread otherInstance;

    for (const char* job = GetParam().jobs; *job != 0; ++job)
    {
        if (*job == 'c')
            calibrator->clearSpectrum();
        else
            calibrator->restoreSpectrum (savedFrame (*job == 'a' ? 1.0f : 2.0f));
    }
    EXPECT_EQ (name (calibrator->snapshotToSave()), GetParam().savedBefore) << "while the job thread is busy";

    otherInstance.release();
    ASSERT_TRUE (calibrator->waitForWorker (5000));
    EXPECT_EQ (name (calibrator->snapshotToSave()), GetParam().savedBefore) << "once the jobs have run";
}

INSTANTIATE_TEST_SUITE_P (Jobs, QueuedSnapshots, ::testing::ValuesIn (kQueuedSnapshots),
                          [] (const auto& info) { return caseName (info.param.name); });

// Hosts choose the thread that prepares or destroys the plug-in. A tick on the message thread
// delivers its result to the owner, who sets parameters through the host: here the host's thread
// acts while a tick is inside that callback. Destroying must wait for the tick to end; preparing
// must not (the host may be waiting for its prepare before it serves the message thread).
class HostThreadDuringATick : public CalibratorHarness, public ::testing::WithParamInterface<bool>
{
};

TEST_P (HostThreadDuringATick, OnlyDestructionWaitsForTheTickToEnd)
{
    const bool destroys = GetParam();
    std::thread host;
    std::atomic<bool> hostDone { false };
    juce::WaitableEvent done; // outlives the tick: the host's thread signals it when it is through
    bool doneDuringTick = false;
    calibrator->onResult = [&] (const CalibrationResultForUI&)
    {
        host = std::thread (
            [&]
            {
                if (destroys)
                    calibrator.reset();
                else
                    calibrator->prepare (48000.0);
                hostDone.store (true);
                done.signal();
            });
        // A destruction cannot finish however long this waits; a prepare finishes at once, and
        // this wait only bounds the hang of one that waits for the tick.
        done.wait (destroys ? 200 : 5000);
        doneDuringTick = hostDone.load();
    };

    calibrator->startListening();
    clockMs.store (clockMs.load() + RootCalibrator::kListenTimeoutMs + 1);
    calibrator->timerCallback(); // no signal: the request reports from inside this tick
    host.join();

    EXPECT_EQ (doneDuringTick, ! destroys);
    EXPECT_TRUE (hostDone.load());
    if (! destroys)
    {
        EXPECT_EQ (calibrator->getState(), State::kIdle);
    }
    // Whatever the destructor left to the message thread.
    Thudlantern::Testing::dispatchMessagesFor (20);
}

INSTANTIATE_TEST_SUITE_P (HostCalls, HostThreadDuringATick, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "destroy" : "prepare"; });

// Counting a detection waits for the statistics file's machine-wide lock, up to two seconds when
// another process holds it. The count is taken off the message thread, and neither the delivery
// of the result nor a host's prepare waits for it.
TEST_F (CalibratorHarness, CountingADetectionHoldsUpNeitherTheTickNorPrepare)
{
    juce::WaitableEvent countStarted, releaseCount;
    std::atomic<bool> countedOnTickThread { false };
    const auto tickThread = juce::Thread::getCurrentThreadId();
    calibrator->recordDetection = [&] (bool)
    {
        countedOnTickThread.store (juce::Thread::getCurrentThreadId() == tickThread);
        countStarted.signal();
        releaseCount.wait (5000); // the file held by another process
    };

    calibrator->startListening();
    play (kickAt (55.0, 1.2, sampleRate));
    ASSERT_TRUE (settle());
    ASSERT_EQ (results.size(), 1u); // delivered while the count may still wait
    ASSERT_TRUE (countStarted.wait (5000));
    EXPECT_FALSE (countedOnTickThread.load());

    std::atomic<bool> prepared { false };
    juce::WaitableEvent prepareDone;
    std::thread host (
        [&]
        {
            calibrator->prepare (48000.0);
            prepared.store (true);
            prepareDone.signal();
        });
    prepareDone.wait (5000); // bounds the hang of a prepare that waits for the count
    EXPECT_TRUE (prepared.load());
    releaseCount.signal();
    host.join();
    // The count's job reads releaseCount until its wait returns: it must be over before the events go.
    EXPECT_TRUE (calibrator->waitForWorker (5000));
}

// The count of a finished detection is due even if the host destroys the plug-in before the
// shared job thread gets to it (another instance keeping it busy): it must still be written.
TEST_F (CalibratorHarness, ACountStillQueuedWhenTheCalibratorGoesIsWritten)
{
    auto counted = std::make_shared<std::atomic<int>> (0);
    calibrator->recordDetection = [counted] (bool) { counted->fetch_add (1); };
    calibrator->startListening();
    playKickIntoWorker();
    ASSERT_EQ (calibrator->getState(), State::kAnalysing);
    ASSERT_TRUE (calibrator->waitForWorker (5000));

    Testing::BusyJobThread otherInstance;
    calibrator->timerCallback(); // delivers, and queues the count behind the other instance's job
    ASSERT_EQ (results.size(), 1u);
    calibrator.reset();
    otherInstance.release();

    Quillforge::WorkQueue after; // runs after everything queued before it
    ASSERT_TRUE (after.waitUntilDone (5000));
    EXPECT_EQ (counted->load(), 1);
}

TEST_F (CalibratorHarness, ProcessSampleNeverAllocates)
{
    const auto kick = kickAt (55.0, 1.2, sampleRate);
    calibrator->startListening();

    auto feedCounted = [this] (const std::vector<float>& x)
    {
        Thudlantern::Testing::AllocationCounter counter;
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (i % kBlockSize == 0)
                calibrator->stampBlockTime();
            calibrator->processSample (x[i], feedEnvelope (x[i]));
        }
        calibrator->resetOnsetDetector();
        return counter.count();
    };

    EXPECT_EQ (feedCounted (kick), 0); // listening, capturing, captured
    calibrator->timerCallback();
    EXPECT_EQ (feedCounted (kick), 0); // while the worker analyses

}
} // namespace
