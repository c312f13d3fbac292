#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Thudlantern::HostFuzz
{
// What the checks found, from any thread. A fault that stays once it has happened (a stopped
// ticker) would fail every later step; each kind of finding is therefore kept once, with the step
// it first showed in and how often it showed. Each kind is also printed as it first shows, so a
// later crash does not take it along. Never used inside a counted audio call: it locks.
class Findings
{
public:
    // `kind` groups repeats ("output out of bound"); `detail` says what exactly, the first time.
    void add (std::uint64_t step, const std::string& kind, const std::string& detail)
    {
        const std::lock_guard<std::mutex> guard (lock);
        auto [entry, isNew] = byKind.try_emplace (kind);
        if (isNew)
        {
            entry->second.firstStep = step;
            entry->second.detail = detail;
            order.push_back (kind);
            std::printf ("host fuzz: found in step %llu: %s: %s\n", (unsigned long long) step, kind.c_str(), detail.c_str());
            std::fflush (stdout);
        }
        ++entry->second.count;
        total.fetch_add (1);
    }

    int distinct() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return (int) order.size();
    }

    bool any() const { return total.load() > 0; }

    // One line per kind: what failed, the seed and the step.
    std::vector<std::string> lines (std::uint64_t seed) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::vector<std::string> result;
        for (const auto& kind : order)
        {
            const auto& entry = byKind.at (kind);
            auto line = "host fuzz: finding: " + kind + ": " + entry.detail + " (seed " + std::to_string (seed) + ", step " +
                        std::to_string (entry.firstStep);
            if (entry.count > 1)
                line += "; " + std::to_string (entry.count) + " times in all";
            result.push_back (line + ")");
        }
        return result;
    }

private:
    struct Entry
    {
        std::uint64_t firstStep = 0;
        std::string detail;
        long count = 0;
    };
    mutable std::mutex lock;
    std::map<std::string, Entry> byKind;
    std::vector<std::string> order;
    std::atomic<long> total { 0 };
};
} // namespace Thudlantern::HostFuzz
