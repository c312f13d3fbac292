/*
 * Each function asks a SharedService for the table of one size and passes a lambda that builds it
 * when needed, so callers with equal sizes share one read-only object.
 */
#include "Analysis/Spectrum/SharedTables.h"

#include "Quillforge/Runtime/Threads/SharedService.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace Thudlantern
{
std::shared_ptr<const juce::dsp::FFT> sharedFft (int order)
{
    return Quillforge::SharedService<const juce::dsp::FFT>::acquire (order,
                                                                     [order] { return std::make_shared<const juce::dsp::FFT> (order); });
}

std::shared_ptr<const std::vector<float>> sharedHannWindow (int length)
{
    return Quillforge::SharedService<const std::vector<float>>::acquire (
        length,
        [length]
        {
            auto window = std::make_shared<std::vector<float>> ((size_t) length);
            // Dividing by length - 1 puts a zero at both ends: length 5 gives 0, 0.5, 1, 0.5, 0.
            for (int k = 0; k < length; ++k)
                (*window)[(size_t) k] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (length - 1)));
            return std::shared_ptr<const std::vector<float>> (std::move (window));
        });
}
} // namespace Thudlantern
