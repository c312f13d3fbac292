#pragma once

#include <cstdint>
#include <random>

namespace Thudlantern::HostFuzz
{
// splitmix64's finaliser: turns neighbouring numbers (a seed and a step index) into unrelated ones.
constexpr std::uint64_t scramble (std::uint64_t x) noexcept
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The fuzzer's only source of chance. Every step draws each thread's calls from a stream of its
// own, derived from the run's seed and the step's index, so a seed replays the same calls whatever
// the machine's timing made of earlier steps.
class Random
{
public:
    explicit Random (std::uint64_t seed) : engine (seed) {}

    static Random forStep (std::uint64_t seed, std::uint64_t step, std::uint64_t stream)
    {
        return Random (scramble (seed ^ scramble (step * 16 + stream)));
    }

    int between (int lowest, int highest) { return std::uniform_int_distribution<int> (lowest, highest) (engine); }
    double real (double lowest, double highest) { return std::uniform_real_distribution<double> (lowest, highest) (engine); }
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (engine); }
    bool chance (double probability) { return real (0.0, 1.0) < probability; }
    std::uint64_t bits() { return engine(); }

    template <typename T, std::size_t N> const T& pick (const T (&items)[N]) { return items[(std::size_t) between (0, (int) N - 1)]; }

private:
    std::mt19937_64 engine;
};
} // namespace Thudlantern::HostFuzz
