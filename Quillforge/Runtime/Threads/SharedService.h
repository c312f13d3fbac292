#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Quillforge
{
// The one shape of everything this code shares across the instances of a process (the job thread,
// the tick hubs, the file locks' mutexes, the font cache, the FFT tables):
//
// - Made by the first acquire() of its key and held by std::shared_ptr by each user that needs
//   it, as a member of that user. Nothing else keeps it: it goes with its last holder, on that
//   holder's thread. A service therefore outlives every user, and no framework shutdown or static
//   destruction deletes it under one.
// - The registry only remembers services weakly, and is itself never destroyed, so a holder let go
//   during the process's static destruction (or an acquire after it) finds it intact.
// - A service is made outside the registry's lock: one instance never waits while another makes a
//   service of another key, however long that takes. When two make the same key at once, the
//   first to publish wins and the other's is dropped unused, so there is still one per key.
//
// Thread-safe. acquire() locks and allocates: never from a real-time thread.
template <typename Service, typename Key = int> class SharedService
{
public:
    template <typename Make> static std::shared_ptr<Service> acquire (const Key& key, Make&& make)
    {
        auto& shared = registry();
        {
            const std::lock_guard<std::mutex> guard (shared.mutex);
            if (auto existing = shared.services[key].lock())
                return existing;
        }

        std::shared_ptr<Service> made = make();

        const std::lock_guard<std::mutex> guard (shared.mutex);
        auto& slot = shared.services[key];
        if (auto existing = slot.lock())
            return existing;
        slot = made;
        return made;
    }

    // The service of one kind that has no key.
    template <typename Make> static std::shared_ptr<Service> acquire (Make&& make) { return acquire (Key {}, std::forward<Make> (make)); }

private:
    struct Registry
    {
        std::mutex mutex; // guards services
        // One slot per key ever asked for: the keys of a kind are a handful (rates, sizes, names).
        std::map<Key, std::weak_ptr<Service>> services;
    };

    static Registry& registry()
    {
        // Never deleted (see above); reachable through this pointer, so no leak checker reports it.
        static auto* const shared = new Registry();
        return *shared;
    }
};
} // namespace Quillforge
