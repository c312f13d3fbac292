#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"

#include <cmath>

namespace Thudlantern
{
namespace
{
// What a display needs on opening besides the analysis window: the anti-alias filter's settling.
constexpr double kFilterSettleSeconds = 0.05;
} // namespace

LiveSpectrumAnalyzer::LiveSpectrumAnalyzer (const juce::String& threadName) : juce::Thread (threadName) {}

LiveSpectrumAnalyzer::~LiveSpectrumAnalyzer() { stop(); }

void LiveSpectrumAnalyzer::stop()
{
    const juce::ScopedLock sl (lifecycle);
    preparedRate = 0.0;
    stopAndJoin();
}

void LiveSpectrumAnalyzer::prepare (double sampleRate)
{
    const juce::ScopedLock sl (lifecycle);
    stopAndJoin();

    {
        const juce::ScopedLock scopedLock (lock);
        pipeline.prepare (sampleRate);
        preparedRate = sampleRate;
        // Twice what an opening display reads, so the producer has the other half to write into.
        history.prepare (2 * historyLength());
    }

    if (viewers > 0)
        startAnalysing();
}

void LiveSpectrumAnalyzer::addViewer()
{
    const juce::ScopedLock sl (lifecycle);
    if (++viewers == 1 && preparedRate > 0.0)
        startAnalysing();
}

void LiveSpectrumAnalyzer::removeViewer()
{
    const juce::ScopedLock sl (lifecycle);
    jassert (viewers > 0);
    if (viewers > 0 && --viewers == 0)
        stopAndJoin();
}

void LiveSpectrumAnalyzer::stopAndJoin()
{
    // No timeout: on one the framework kills the thread, perhaps inside a pass that holds `lock` or
    // the reference peak's spin lock, and the next prepare would wait for that lock for ever. A
    // pass is bounded, so the wait is too, however long a loaded machine starves this thread.
    stopThread (-1);
}

int LiveSpectrumAnalyzer::historyLength() const noexcept
{
    const auto& g = pipeline.geometry();
    return g.windowLength * g.decimation + (int) std::ceil (preparedRate * kFilterSettleSeconds);
}

void LiveSpectrumAnalyzer::startAnalysing()
{
    {
        // The thread is stopped: its state is ours to reset. The pipeline forgets what it heard
        // before the last display closed, and the history hands it the newest window instead.
        const juce::ScopedLock scopedLock (lock);
        pipeline.prepare (preparedRate);
        history.keepOnlyNewest (historyLength());
    }
    startThread (juce::Thread::Priority::low);
}

void LiveSpectrumAnalyzer::run()
{
    while (! threadShouldExit())
    {
        {
            const juce::ScopedLock scopedLock (lock);
            const juce::ScopedNoDenormals noDenormals;
            runPass();
        }
        // Release: whoever sees the new count also sees the frame this pass published.
        passes.fetch_add (1, std::memory_order_release);

        wait (kPassIntervalMs);
    }
}

void LiveSpectrumAnalyzer::runPass()
{
    // A display that just opened reads the whole stored window in its first pass, and analyses
    // only the newest frame that window makes due.
    for (int count; (count = history.read (drainBlock, kDrainBlock)) > 0;)
        pipeline.consume (drainBlock, count);

    if (! pipeline.frameDue())
        return;

    auto& frame = frames.writeSlot();
    pipeline.computeFrame (frame);

    if (onFrame)
        onFrame (frame);

    frames.publish();
}
} // namespace Thudlantern
