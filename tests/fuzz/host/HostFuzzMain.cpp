// Drives the processor as hosts do, from an audio thread, a host thread and the message thread at
// once, in an order drawn from a seed, and checks after every step what a session relies on.
//
//   thudlantern_host_fuzz [--seconds N] [--seed S] [--corpus FOLDER] [--hang-seconds N] [--keep-chunks FOLDER]
//
// The first line names the seed; the last reads "host fuzz: N calls, M seconds, K findings",
// after one line per finding. The same seed replays the same calls on each thread; how the
// threads meet is the machine's, so a race may need a few runs of its seed to show again.
#include "fuzz/host/Findings.h"
#include "fuzz/host/Session.h"
#include "support/ThrowAwayAppData.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Thudlantern::HostFuzz;

namespace
{
// For the crash and hang reports, which cannot ask the session.
std::atomic<std::uint64_t> currentStep { 0 };
std::uint64_t runSeed = 0;
std::atomic<int> sanitizerReports { 0 };
std::atomic<std::uint64_t> firstReportStep { 0 };

// Writes "host fuzz: finding: <what> (seed S, step I)" with nothing that may allocate or lock:
// a crash report runs inside a signal handler or a dying sanitizer.
void writeFinding (const char* what)
{
    char line[256];
    int at = 0;
    auto put = [&] (const char* text)
    {
        while (*text != 0 && at < (int) sizeof (line) - 1)
            line[at++] = *text++;
    };
    auto putNumber = [&] (std::uint64_t n)
    {
        char digits[24];
        int count = 0;
        do
            digits[count++] = (char) ('0' + n % 10);
        while ((n /= 10) != 0);
        while (count > 0 && at < (int) sizeof (line) - 1)
            line[at++] = digits[--count];
    };
    put ("host fuzz: finding: ");
    put (what);
    put (" (seed ");
    putNumber (runSeed);
    put (", step ");
    putNumber (currentStep.load());
    put (")\n");
    [[maybe_unused]] auto written = write (STDOUT_FILENO, line, (size_t) at);
}

extern "C" void onFatalSignal (int signal)
{
    writeFinding (signal == SIGSEGV ? "crash: segmentation fault" : signal == SIGABRT ? "crash: abort" : "crash: fatal signal");
    std::signal (signal, SIG_DFL);
    std::raise (signal);
}

void onSanitizerDeath() { writeFinding ("crash: the sanitizer stopped the run (its report is above)"); }
} // namespace

// Present only in a sanitized program.
extern "C" void __sanitizer_set_death_callback (void (*callback)()) __attribute__ ((weak));

// The thread sanitizer calls this for every report it prints (not for suppressed ones); visible,
// so that its runtime finds it in place of its own empty one.
extern "C" __attribute__ ((visibility ("default"))) void __tsan_on_report (void*)
{
    if (sanitizerReports.fetch_add (1) == 0)
        firstReportStep.store (currentStep.load());
}

namespace
{
struct Options
{
    double seconds = 60.0;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    juce::File corpus;
    juce::File keepChunks; // none unless asked
    int hangSeconds = 300;
};

bool parse (int argc, char** argv, Options& options)
{
#ifdef THUDLANTERN_STATE_CORPUS
    options.corpus = juce::File (THUDLANTERN_STATE_CORPUS);
#endif
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            options.seconds = std::atof (argv[++i]);
        else if (arg == "--seed" && hasValue)
        {
            options.seed = std::strtoull (argv[++i], nullptr, 10);
            options.seedGiven = true;
        }
        else if (arg == "--corpus" && hasValue)
            options.corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--keep-chunks" && hasValue)
            options.keepChunks = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--hang-seconds" && hasValue)
            options.hangSeconds = std::atoi (argv[++i]);
        else
            return false;
    }
    return options.seconds >= 0.0 && options.hangSeconds > 0;
}

// Ends the run when a step stops moving: a deadlock between the threads is a finding, and its
// report says where each thread was.
class HangWatch
{
public:
    HangWatch (const Session& s, int limitSeconds) : session (s), limit (limitSeconds)
    {
        thread = std::thread ([this] { watch(); });
    }

    ~HangWatch()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    static const char* nameOf (int doing)
    {
        return doing == Session::kIdle         ? "nothing"
               : doing == Session::kProcessing ? "processBlock"
               : doing == Session::kDestroying ? "the destructor"
                                               : Call::nameOf ((Call::Kind) doing);
    }

    void watch()
    {
        std::unique_lock<std::mutex> guard (lock);
        auto lastStep = currentStep.load();
        auto since = std::chrono::steady_clock::now();
        while (! wake.wait_for (guard, std::chrono::seconds (1), [this] { return finished; }))
        {
            const auto step = currentStep.load();
            if (step != lastStep)
            {
                lastStep = step;
                since = std::chrono::steady_clock::now();
                continue;
            }
            if (std::chrono::steady_clock::now() - since < std::chrono::seconds (limit))
                continue;
            const auto& doing = session.doing();
            const auto what = std::string ("hang: the step did not end in ") + std::to_string (limit) + " s; the host thread is in " +
                              nameOf (doing.host.load()) + ", the other host thread in " + nameOf (doing.otherHost.load()) +
                              ", the audio thread in " + nameOf (doing.audio.load()) + ", the message thread in " +
                              nameOf (doing.message.load());
            writeFinding (what.c_str());
            std::printf ("host fuzz: %ld calls, %d seconds, 1 findings\n", session.calls(), limit);
            std::fflush (stdout);
            std::_Exit (1);
        }
    }

    const Session& session;
    const int limit;
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    std::thread thread;
};
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::fprintf (
            stderr, "usage: thudlantern_host_fuzz [--seconds N] [--seed S] [--corpus FOLDER] [--hang-seconds N] [--keep-chunks FOLDER]\n");
        return 2;
    }
    runSeed = options.seedGiven ? options.seed : std::random_device {}() * 4294967296ull + std::random_device {}();
    std::printf ("host fuzz: seed %llu, %g seconds\n", (unsigned long long) runSeed, options.seconds);
    std::fflush (stdout);

    // A sanitizer reports faults itself and then calls back; an abort (a failed assertion, a lock
    // the kernel finds in a deadlock) it leaves alone, so that one is ours everywhere.
    std::signal (SIGABRT, onFatalSignal);
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback (onSanitizerDeath);
    else
        for (int signal : { SIGSEGV, SIGBUS, SIGFPE, SIGILL })
            std::signal (signal, onFatalSignal);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // The detections the run makes are counted in a folder of its own, removed at the end with the
    // lock file the framework leaves for it, once the counts still queued have been written.
    std::optional<Thudlantern::Testing::ThrowAwayAppData> appData;
    appData.emplace();
    const auto statistics = appData->folder();

    Findings findings;
    long calls = 0;
    float steadyRatio = 0.0f, reshapedRatio = 0.0f;
    std::string mix;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); };
    {
        Session session (runSeed, options.corpus, statistics, options.keepChunks, findings);
        const HangWatch hangWatch (session, options.hangSeconds);
        double nextProgress = 30.0;
        for (std::uint64_t step = 0; elapsed() < options.seconds; ++step)
        {
            currentStep.store (step);
            session.runStep (step);
            if (elapsed() >= nextProgress)
            {
                std::printf ("host fuzz: %llu steps, %ld calls so far\n", (unsigned long long) step + 1, session.calls());
                std::fflush (stdout);
                nextProgress += 30.0;
            }
        }
        calls = session.calls();
        mix = std::to_string (currentStep.load() + 1) + " steps: " + std::to_string (session.callsOf (Call::prepare)) + " prepares, " +
              std::to_string (session.callsOf (Call::setLayout) + session.callsOf (Call::enableSidechain)) + " layout changes, " +
              std::to_string (session.callsOf (Call::save)) + " saves, " + std::to_string (session.callsOf (Call::loadDamaged)) +
              " damaged loads, " + std::to_string (session.callsOf (Call::openEditor)) + " editors, " +
              std::to_string (session.teardowns()) + " teardowns";
        steadyRatio = session.audioThread().largestSteadyRatio();
        reshapedRatio = session.audioThread().largestReshapedRatio();
    }
    appData.reset();

    if (sanitizerReports.load() > 0)
        findings.add (firstReportStep.load(), "thread sanitizer reports",
                      std::to_string (sanitizerReports.load()) + " reports, printed above");
    // Whatever the sanitizer does at exit is not a crash of a step.
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback (nullptr);
    std::printf ("host fuzz: %s\n", mix.c_str());
    for (const auto& line : findings.lines (runSeed))
        std::printf ("%s\n", line.c_str());
    std::printf ("host fuzz: the largest output was %.2f times its channel's input level with the bell steady (bound %.0f), %.2f after "
                 "it changed shape (bound %.0f)\n",
                 (double) steadyRatio, (double) AudioRunner::kSteadyFactor, (double) reshapedRatio, (double) AudioRunner::kReshapedFactor);
    std::printf ("host fuzz: %ld calls, %d seconds, %d findings\n", calls, (int) std::lround (elapsed()), findings.distinct());
    std::fflush (stdout);
    return findings.any() ? 1 : 0;
}
