#include "Quillforge/Runtime/Threads/SharedService.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace
{
// Each test names its own service type, so that no other test of the process shares its registry.
template <int tag> struct Service
{
    int key = 0;
};

template <int tag> std::shared_ptr<Service<tag>> acquire (int key)
{
    return Quillforge::SharedService<Service<tag>>::acquire (key, [key] { return std::make_shared<Service<tag>> (Service<tag> { key }); });
}

TEST (SharedService, OneServicePerKeyWhileHeldAndNoneKeptAfterTheLastHolder)
{
    auto first = acquire<1> (7);
    EXPECT_EQ (acquire<1> (7), first);
    EXPECT_NE (acquire<1> (8), first);
    EXPECT_EQ (acquire<1> (8)->key, 8);

    const std::weak_ptr<Service<1>> watch = first;
    first.reset();
    EXPECT_TRUE (watch.expired()) << "the registry must not keep a service alive";
    EXPECT_EQ (acquire<1> (7)->key, 7) << "made again for the next holder";
}

// A service that takes long to make (an FFT table of a large size, the typefaces) must hold up only
// those who wait for that same key.
TEST (SharedService, MakingOneKeyNeverHoldsUpAnother)
{
    juce::WaitableEvent making, release;
    auto slow = std::async (std::launch::async,
                            [&]
                            {
                                return Quillforge::SharedService<Service<2>>::acquire (1,
                                                                                       [&]
                                                                                       {
                                                                                           making.signal();
                                                                                           release.wait (10000);
                                                                                           return std::make_shared<Service<2>>();
                                                                                       });
                            });
    ASSERT_TRUE (making.wait (5000));

    auto other = std::async (std::launch::async, [] { return acquire<2> (2); });
    const bool otherReturned = other.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    release.signal();
    EXPECT_TRUE (otherReturned) << "another key waited for a make it has no part in";
    EXPECT_NE (slow.get(), nullptr);
}

// Threads that ask for a key at once, with none held, must still end up sharing one service: a
// file lock's mutex that came twice would let two threads into the file.
TEST (SharedService, ThreadsAskingAtOnceShareOneService)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 200; ++round)
    {
        std::atomic<int> ready { 0 };
        std::vector<std::shared_ptr<Service<3>>> got (kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back (
                [&, t]
                {
                    ready.fetch_add (1);
                    while (ready.load() < kThreads)
                        std::this_thread::yield();
                    got[(size_t) t] = acquire<3> (round);
                });
        for (auto& thread : threads)
            thread.join();

        for (const auto& service : got)
            ASSERT_EQ (service, got.front()) << "round " << round;
    }
}
} // namespace
