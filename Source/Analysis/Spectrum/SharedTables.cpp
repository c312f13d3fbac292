#include "Analysis/Spectrum/SharedTables.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <map>
#include <mutex>

namespace Thudlantern
{
namespace
{
// Tables by size, held weakly: the cache itself keeps nothing alive.
template <typename Table> class WeakCache
{
public:
    template <typename Make> std::shared_ptr<const Table> get (int key, Make&& make)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& slot = tables[key];
        if (auto table = slot.lock())
            return table;
        std::shared_ptr<const Table> table = make();
        slot = table;
        return table;
    }

private:
    std::mutex mutex;
    std::map<int, std::weak_ptr<const Table>> tables;
};
} // namespace

std::shared_ptr<const juce::dsp::FFT> sharedFft (int order)
{
    static WeakCache<juce::dsp::FFT> cache;
    return cache.get (order, [order] { return std::make_shared<const juce::dsp::FFT> (order); });
}

std::shared_ptr<const std::vector<float>> sharedHannWindow (int length)
{
    static WeakCache<std::vector<float>> cache;
    return cache.get (length,
                      [length]
                      {
                          auto window = std::make_shared<std::vector<float>> ((size_t) length);
                          for (int k = 0; k < length; ++k)
                              (*window)[(size_t) k] =
                                  (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (length - 1)));
                          return window;
                      });
}
} // namespace Thudlantern
