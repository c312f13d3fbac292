#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"

namespace Thudlantern
{
LiveSpectrumAnalyzer::LiveSpectrumAnalyzer (const juce::String& threadName)
    : juce::Thread (threadName)
{
}

LiveSpectrumAnalyzer::~LiveSpectrumAnalyzer()
{
    stop();
}

void LiveSpectrumAnalyzer::stop()
{
    stopThread (kStopTimeoutMs);
}

void LiveSpectrumAnalyzer::prepare (double sampleRate)
{
    stop();

    const juce::ScopedLock scopedLock (lock);
    pipeline.prepare (sampleRate);
    fifo.reset();
    startThread (juce::Thread::Priority::low);
}

void LiveSpectrumAnalyzer::run()
{
    while (! threadShouldExit())
    {
        // Draining continues with no display open so the FIFO never fills and
        // the filter state stays current; only the FFT work is skipped.
        const bool analyse = activeViewers.load (std::memory_order_relaxed) > 0;

        {
            const juce::ScopedLock scopedLock (lock);
            const juce::ScopedNoDenormals noDenormals;
            runPass (analyse);
        }
        // Release: whoever sees the new count also sees the frame this pass published.
        passes.fetch_add (1, std::memory_order_release);

        wait (kPassIntervalMs);
    }
}

void LiveSpectrumAnalyzer::runPass (bool analyse)
{
    while (fifo.pop (drainBlock))
        pipeline.consume (drainBlock, SampleBlockFifo::kBlockSize);

    if (! analyse || ! pipeline.frameDue())
        return;

    auto& frame = frames.writeSlot();
    pipeline.computeFrame (frame);

    if (onFrame)
        onFrame (frame);

    frames.publish();
}
} // namespace Thudlantern
