#include "Analysis/Spectrum/BassCoverAnalyzer.h"

namespace Thudlantern
{
BassCoverAnalyzer::BassCoverAnalyzer()
    : analyser (kBassSpectrumThreadName)
{
    analyser.onFrame = [this] (const LiveSpectrumFrame& frame) { convert (frame); };
}

BassCoverAnalyzer::~BassCoverAnalyzer()
{
    // Members are destroyed in reverse order, covers and shaper before the
    // analyser; its thread must not be converting into them by then.
    analyser.stop();
}

void BassCoverAnalyzer::prepare (double sampleRate)
{
    // Reset while the thread is stopped, so a conversion never races the reset.
    analyser.stop();
    shaper.reset();
    analyser.prepare (sampleRate);
}

void BassCoverAnalyzer::convert (const LiveSpectrumFrame& frame)
{
    shaper.shape (frame, covers.writeSlot());
    covers.publish();
}
} // namespace Thudlantern
