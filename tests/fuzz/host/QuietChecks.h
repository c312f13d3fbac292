#pragma once

#include "fuzz/host/Findings.h"
#include "fuzz/host/StepPlan.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

class ThudlanternProcessor;

namespace Thudlantern::HostFuzz
{
// What must hold once a step's calls have all returned and the message thread has caught up.
// Message thread.

// Every parameter within its range, normalised and plain, and the published values sane.
void checkValues (ThudlanternProcessor& processor, std::uint64_t step, Findings& findings);

// The message-thread ticker runs exactly while the audio is active, and the calibrator steps at
// full pace while it is, slowly while released with a display open, not at all otherwise. Lets the
// message thread run for a few ticks if the ticker still has one to finish.
void checkTicking (ThudlanternProcessor& processor, const SessionModel& model, std::uint64_t step, Findings& findings);

// Loads a saved chunk into another instance and saves it again: it must come back as itself.
// A chunk that does not, or does not load at all, is written as a new file into `keepFolder` when
// one is given, so that it can be loaded again by hand.
class RoundTrip
{
public:
    explicit RoundTrip (juce::File keepFolder = {});
    ~RoundTrip();

    void check (const juce::MemoryBlock& chunk, std::uint64_t step, Findings& findings);

private:
    // The chunk's XML as an instance that loaded it saves it again.
    static juce::String echoed (ThudlanternProcessor& echo, const juce::MemoryBlock& chunk, std::uint64_t step, Findings& findings);
    // Writes the chunk into the keep folder as a new file; says where, or nothing.
    std::string keep (const juce::MemoryBlock& chunk, std::uint64_t step) const;

    // Building an instance costs more than a load, so one is kept and put back to a fresh state
    // before each use. A fresh state brings no kick snapshot and leaves the one an earlier chunk
    // brought, so where the kept one disagrees, a brand-new instance decides.
    std::unique_ptr<ThudlanternProcessor> echo;
    juce::MemoryBlock freshState;
    const juce::File keepFolder;
};
} // namespace Thudlantern::HostFuzz
