#pragma once

#include "Analysis/Snapshot/KickSpectrumFrame.h"
#include "Analysis/Spectrum/BassCoverFrame.h"
#include "Analysis/Spectrum/LiveSpectrumFrame.h"
#include "Analysis/Spectrum/TripleBuffer.h"

namespace Thudlantern
{
// The analysers' published records, as the processor hands them to a display: the live kick
// spectrum, the bass curves and the last captured kick. Each triple buffer has one reader, so a
// display claims it (ReaderClaim) before it acquires from it.
struct AnalysisFeeds
{
    TripleBuffer<LiveSpectrumFrame>& kickFrames;
    TripleBuffer<BassCoverFrame>& bassCovers;
    TripleBuffer<KickSpectrumFrame>& capturedKicks;
};
} // namespace Thudlantern
