#pragma once

#include "Analysis/Snapshot/KickReferencePeak.h"
#include "Analysis/Snapshot/KickSpectrum.h"
#include "Analysis/Snapshot/KickSpectrumFrame.h"
#include "Analysis/Spectrum/TripleBuffer.h"

#include <atomic>

namespace Thudlantern
{
// The still spectrum of the last captured kick and its three published
// copies. Held by the root calibrator; every writing call runs on the
// calibrator's single worker thread, one job at a time, and each triple
// buffer has exactly one reader.
class KickSnapshotStore
{
public:
    KickSnapshotStore() = default;
    KickSnapshotStore (const KickSnapshotStore&) = delete;
    KickSnapshotStore& operator= (const KickSnapshotStore&) = delete;

    // Worker thread, after every capture. Computes the snapshot and, when it is
    // valid, publishes it to all three readers, raises the reference peak and
    // finds the strongest frequency between B0 and C4. Returns whether the
    // snapshot was valid; the owner then clears its refresh request. An
    // invalid snapshot leaves everything published before in place.
    bool publishSnapshot (const float* samples, int count, double sampleRate);

    // Worker thread: publishes an empty snapshot and zeroes the reference peak.
    void clear();

    // Worker thread: publishes a saved snapshot and raises the reference peak to it.
    void restore (const KickSpectrumFrame& frame);

    // Any thread: whether the current snapshot is valid.
    bool stagingIsValid() const noexcept { return stagingValid.load (std::memory_order_acquire); }

    // Read after the worker has signalled that its job finished.
    double getStrongestFrequency() const noexcept { return strongestHz; }
    bool getHasStrongest() const noexcept { return hasStrongest; }

    // Any thread.
    void updateReferencePeak (float x) noexcept { reference.update (x); }
    void decayReferencePeak (float x) noexcept { reference.decay (x); }
    float getReferencePeak() const noexcept { return reference.get(); }

    // Written by the worker; each acquired by its one reader only.
    TripleBuffer<KickSpectrumFrame> displaySnapshots;  // curve display (message thread)
    TripleBuffer<KickSpectrumFrame> analysisSnapshots; // punch analysis (message thread)
    TripleBuffer<KickSpectrumFrame> stateSnapshots;    // state saving

private:
    void stage (const KickSpectrumFrame& frame);

    KickSpectrumAnalyser analyser;        // worker only
    KickSpectrumFrame staging {};         // worker only
    std::atomic<bool> stagingValid { false }; // mirrors staging.valid for other threads
    double strongestHz = 0.0;             // written by the worker, read after its completion flag
    bool hasStrongest = false;            // likewise; clear() and restore() leave both alone
    KickReferencePeak reference;          // any thread, guarded inside
};
} // namespace Thudlantern
