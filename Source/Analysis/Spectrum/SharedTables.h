#pragma once

#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace Thudlantern
{
// FFT engines and analysis windows shared by every instance in the process. They are the same for
// every instance at a rate, and making one (twiddle tables for both directions, a window of
// cosines) costs more than many transforms with it: each instance's first kick would pay for it
// again, and each would keep a copy of its own.
//
// Lifetime: each table is a SharedService keyed by its size. The analysers that use one hold it
// from taking their size to their end, so a table outlives every transform on it. The first holder
// of a size creates it (outside the registry's lock: another instance's table of another size is
// never waited for), and it is made again after the last holder lets it go.
//
// Thread-safe; making a table allocates, so worker and message threads only. A shared engine
// serialises transforms that run on it at the same moment, so it suits the one shared worker, not
// threads that run transforms all the time side by side (the live spectrum keeps an engine of its
// own for that reason).
std::shared_ptr<const juce::dsp::FFT> sharedFft (int order);

// w[k] = 0.5 − 0.5·cos(2πk / (length − 1)), k = 0 … length − 1, evaluated in double and stored as
// float.
std::shared_ptr<const std::vector<float>> sharedHannWindow (int length);
} // namespace Thudlantern
