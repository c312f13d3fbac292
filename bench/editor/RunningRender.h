#pragma once

// The frames the editor benchmarks run (support/RunningRender.h), and how they time them.

#include "support/RunningRender.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#if ! defined(_WIN32)
#include <time.h>
#endif

namespace Thudlantern::Bench
{
using Testing::RunningRender;

// CPU time of the calling thread in milliseconds: on a machine shared with other work it shows
// what a frame costs without the time spent waiting for a core. Where the platform has no
// fine-grained thread clock it is the wall clock.
inline double threadCpuMs()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1000.0 + (double) ts.tv_nsec / 1.0e6;
#else
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

inline double percentile95 (std::vector<double> ms)
{
    std::sort (ms.begin(), ms.end());
    return ms[(size_t) (ms.size() * 95 / 100)];
}
} // namespace Thudlantern::Bench
