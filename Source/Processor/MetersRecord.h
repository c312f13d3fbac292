#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <limits>

namespace Thudlantern
{
// What the audio thread publishes for the editor at the end of every block. The processor alone
// writes it (audio thread); anything else only reads. Lock-free: each field is one atomic.
class MetersRecord
{
public:
    std::atomic<int> sidechainChannelCount { 0 }; // channels of the sidechain bus in the last block
    std::atomic<bool> sidechainIsCopy { false };
    std::atomic<bool> sidechainSilent { false };
    std::atomic<bool> hostIsPlaying { true };      // true when the host gives no position
    std::atomic<juce::uint32> lastProcessMs { 0 }; // millisecond counter at the last block, never 0 once one ran
    std::atomic<float> duckAmount { 0.0f };        // largest duck value of the last block, 0 to 1
    std::atomic<float> headroomDb { std::numeric_limits<float>::quiet_NaN() }; // NaN: no valid measurement
    std::atomic<juce::int64> kickHitCount { 0 };                               // onsets since prepareToPlay, for reports
    std::atomic<double> tempoBpm { 120.0 };                                    // the tempo the engine used for release sync

    // A sidechain the detection and the carve can use: there, and not a copy of the main input.
    bool sidechainUsable() const noexcept { return sidechainChannelCount.load() >= 1 && ! sidechainIsCopy.load(); }

    // Largest value since the last take; negative when nothing new arrived. Each take starts a new hold.
    float takeSidechainPeak() const noexcept { return sidechainPeakHold.exchange (-1.0f); }
    float takeCarveBandPeak() const noexcept { return carveBandPeakHold.exchange (-1.0f); }

    // Audio thread.
    void raisePeaks (float sidechainPeak, float carveBandPeak) noexcept
    {
        raise (sidechainPeakHold, sidechainPeak);
        raise (carveBandPeakHold, carveBandPeak);
    }

private:
    static void raise (std::atomic<float>& hold, float value) noexcept
    {
        auto held = hold.load();
        while (value > held && ! hold.compare_exchange_weak (held, value))
        {
        }
    }

    // Taking a hold is a read for the editor, hence mutable.
    mutable std::atomic<float> sidechainPeakHold { -1.0f };
    mutable std::atomic<float> carveBandPeakHold { -1.0f };
};
} // namespace Thudlantern
