#include "Processor/ReleaseSync.h"

#include "Engine/ReleaseTiming.h"
#include "Processor/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Thudlantern
{
namespace
{
// The engine's envelope takes any positive time; these only keep extreme tempi sane.
constexpr float kSyncedReleaseMinMs = 1.0f;
constexpr float kSyncedReleaseMaxMs = 10000.0f;

const std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& tree, const char* parameterId)
{
    auto* value = tree.getRawParameterValue (parameterId);
    jassert (value != nullptr);
    return *value;
}

// The audio thread reads each parameter once per block; ordering against other memory is not needed.
float once (const std::atomic<float>& value) noexcept { return value.load (std::memory_order_relaxed); }
} // namespace

ReleaseSync::ReleaseSync (juce::AudioProcessorValueTreeState& tree, const StateApplications& a, const std::atomic<double>& tempo)
    : release (*tree.getParameter (ParamIds::release)), releaseValue (rawValue (tree, ParamIds::release)),
      sync (rawValue (tree, ParamIds::releaseSync)), division (rawValue (tree, ParamIds::releaseSyncDivision)), applications (a),
      publishedTempo (tempo)
{
}

ReleaseSync::Offer ReleaseSync::offerOf (float releaseMs, StateApplications::Count count) noexcept
{
    juce::uint32 bits = 0;
    std::memcpy (&bits, &releaseMs, sizeof (bits));
    return ((Offer) count << 32) | bits;
}

float ReleaseSync::timeOf (Offer offer) noexcept
{
    const auto bits = (juce::uint32) (offer & 0xffffffffu);
    float releaseMs = 0.0f;
    std::memcpy (&releaseMs, &bits, sizeof (releaseMs));
    return releaseMs;
}

void ReleaseSync::prepare() noexcept { lastSyncOn = once (sync) > 0.5f; }

float ReleaseSync::blockReleaseMs (bool hostGivesTempo, double hostBpm) noexcept
{
    const auto tempo = resolveTempo (hostGivesTempo, hostBpm, lastTempo);
    const bool syncOn = once (sync) > 0.5f;

    // Only the user's switch keeps the synced time: a whole state applied since the last block, or
    // being applied now, brings its own release, also when it arrives with sync off.
    const auto seen = applications.current();
    if (seen != lastApplications || (seen & 1u) != 0)
    {
        lastApplications = seen;
        lastSyncOn = syncOn;
        holding = false;
    }

    const bool switchedOff = ! syncOn && lastSyncOn;
    lastSyncOn = syncOn;
    if (syncOn)
        return std::clamp (syncedReleaseMs (tempo, (int) once (division)), kSyncedReleaseMinMs, kSyncedReleaseMaxMs);

    if (switchedOff)
    {
        // The knob's range, as the knob will show it.
        const auto& range = release.getNormalisableRange();
        held = std::clamp (syncedReleaseMs (tempo, (int) once (division)), range.start, range.end);
        holding = true;
        pending.store (offerOf (held, seen));
        return held;
    }

    if (holding && pending.load() == none)
        holding = false; // written (or dropped): the knob leads again
    return holding ? held : once (releaseValue);
}

void ReleaseSync::deliver()
{
    auto offered = pending.load();
    if (offered == none)
        return;
    // Offered before a whole state was applied: that state brought its own release.
    if (countOf (offered) == applications.current())
        release.setValueNotifyingHost (release.convertTo0to1 (timeOf (offered)));
    pending.compare_exchange_strong (offered, none);
}

bool ReleaseSync::knobShowsDivision() const noexcept { return sync.load() > 0.5f; }

float ReleaseSync::knobDivisionMs() const noexcept { return divisionMs ((int) division.load()); }

float ReleaseSync::divisionMs (int index, double bpm) noexcept { return syncedReleaseMs (usableTempo (bpm), index); }

double ReleaseSync::usableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0; }
} // namespace Thudlantern
