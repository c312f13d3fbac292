#pragma once

#include "Analysis/Spectrum/BassCoverFrame.h"
#include "Analysis/Spectrum/BassCoverShaper.h"
#include "Analysis/Spectrum/LiveSpectrumAnalyzer.h"
#include "Analysis/Spectrum/TripleBuffer.h"

namespace Thudlantern
{
// The bass analyser: a live analyser whose frames are turned into drawable
// bass curves on the analyser thread, so the display only copies.
class BassCoverAnalyzer
{
public:
    BassCoverAnalyzer();
    ~BassCoverAnalyzer();

    // Message thread (prepareToPlay).
    void prepare (double sampleRate);

    // Audio thread: lock-free, never blocks or allocates.
    void pushSample (float x) noexcept { analyser.pushSample (x); }
    void pushSamples (const float* samples, int count) noexcept { analyser.pushSamples (samples, count); }

    // Declared first: its thread writes the members below, so it must be
    // stopped before they go (see the destructor).
    LiveSpectrumAnalyzer analyser;

    // Written by the bass analyser thread, acquired by the message thread only.
    TripleBuffer<BassCoverFrame> covers;

private:
    void convert (const LiveSpectrumFrame& frame);

    BassCoverShaper shaper; // bass analyser thread; reset only while that thread is stopped
};
} // namespace Thudlantern
