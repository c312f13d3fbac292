/*
 * Turns a captured or restored kick into the current snapshot and hands a copy to each of the
 * three readers. Every path goes through stage(), which replaces the snapshot, and then adjusts
 * the reference peak in its own way: a capture lets it decay, a restore only raises it, and a
 * clear zeroes it.
 */
#include "Analysis/Snapshot/KickSnapshotStore.h"
#include "Engine/NoteArithmetic.h"

#include "Analysis/Spectrum/DisplayTilt.h"
#include "Analysis/Snapshot/KickSpectrum.h"
#include "Analysis/Snapshot/SpectrumSearch.h"

#include <cmath>

namespace Thudlantern
{
namespace
{
const double lowestRootHz = Notes::frequencyOfMidi ((double) Notes::kLowestRootMidi);
const double highestRootHz = Notes::frequencyOfMidi ((double) Notes::kHighestRootMidi);

// Bins are normalised to 1, so multiplying by the peak restores the absolute level that the
// reference needs.
double weightedPeakOf (const KickSpectrumFrame& frame) noexcept { return tiltWeightedPeak (frame.bins) * frame.peak; }
} // namespace

void KickSnapshotStore::stage (const KickSpectrumFrame& frame)
{
    staging = frame;
    stagingValid.store (frame.valid, std::memory_order_release);

    for (auto* buffer : { &displaySnapshots, &analysisSnapshots, &stateSnapshots })
    {
        buffer->writeSlot() = staging;
        buffer->publish();
    }
}

bool KickSnapshotStore::publishSnapshot (const float* samples, int count, double sampleRate)
{
    const auto snapshot = analyser.compute (samples, count, sampleRate);
    if (! snapshot.valid)
    {
        // strongestHz keeps its old value here, so it counts only while hasStrongest is true.
        hasStrongest = false;
        return false;
    }

    stage (snapshot);
    reference.update ((float) weightedPeakOf (staging));
    strongestHz = strongestFrequency (staging.bins, lowestRootHz, highestRootHz);
    hasStrongest = true;
    return true;
}

void KickSnapshotStore::clear()
{
    stage (KickSpectrumFrame {});
    reference.clear();
}

void KickSnapshotStore::restore (const KickSpectrumFrame& frame)
{
    stage (frame);
    if (frame.valid)
        reference.raise ((float) weightedPeakOf (frame));
}
} // namespace Thudlantern
