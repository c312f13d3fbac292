#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace Thudlantern
{
// Counts the whole states applied to the parameters (a load, a slot switch, undo, redo): odd while
// one is being applied, even between them. Anything that must hold off while the parameters change
// as a whole, or notice afterwards that they did, reads it instead of keeping a flag of its own:
// the history and max mode hold off, a tune reset queued before an application is void after it,
// and the audio thread takes the release sync it finds as given, not as the user's switch.
//
// Only the guard below changes it; whole states are applied one at a time (the saved state's
// application lock), so only the thread holding that lock ever writes. Any thread reads, lock-free.
class StateApplications
{
public:
    using Count = juce::uint32;

    bool running() const noexcept { return (count.load() & 1u) != 0; }
    Count current() const noexcept { return count.load(); }

    // Raised for the span of one application. A host that loads again from inside a callback of
    // the first load nests a second guard, which changes nothing: the outer one counts.
    class Guard
    {
    public:
        explicit Guard (StateApplications& a) noexcept : applications (a)
        {
            if (applications.depth++ == 0)
                applications.count.fetch_add (1);
        }
        ~Guard()
        {
            if (--applications.depth == 0)
                applications.count.fetch_add (1);
        }
        Guard (const Guard&) = delete;
        Guard& operator= (const Guard&) = delete;

    private:
        StateApplications& applications;
    };

private:
    std::atomic<Count> count { 0 };
    int depth = 0; // only the thread applying a state (holding the application lock) touches it
};
} // namespace Thudlantern
