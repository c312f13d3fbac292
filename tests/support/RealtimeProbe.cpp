/*
 * Counts heap and lock calls made by a thread while a probe is alive on it, by defining the C
 * library's own function names in the program. Each replacement adds to a per-thread total if the
 * thread is watching, then passes the call on to the real function. A probe reports the growth of
 * those totals since its construction. Where the replacements are not compiled in, the counts stay
 * at zero and watchesHeap() or watchesLocks() returns false.
 */
#include "support/RealtimeProbe.h"

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// These sanitizers bring their own malloc family, so the replacements below must stay out of such
// builds. Among them, the thread sanitizer also intercepts the pthread locks, hence the separate
// macro.
#define THUDLANTERN_SANITIZED_HEAP 1
#endif
#if __has_feature(thread_sanitizer)
#define THUDLANTERN_SANITIZED_LOCKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define THUDLANTERN_SANITIZED_HEAP 1
#endif
#if defined(__SANITIZE_THREAD__)
#define THUDLANTERN_SANITIZED_LOCKS 1
#endif

#if defined(__linux__)
#include <atomic>
#include <dlfcn.h>
#include <pthread.h>
#if defined(__GLIBC__)
#define THUDLANTERN_PROBE_GLIBC 1
#endif
#endif

namespace
{
// Initial-exec thread-locals of the executable: reading them never allocates, so the heap
// functions below may use them.
thread_local bool watching = false;
// The totals keep growing across probes, so nested probes each get their own difference.
thread_local int heapCallCount = 0;
thread_local int lockCallCount = 0;
} // namespace

namespace Thudlantern::Testing
{
// Remembering the earlier state lets an inner probe end without switching off the outer one.
RealtimeProbe::RealtimeProbe() : wasWatching (watching), heapAtStart (heapCallCount), locksAtStart (lockCallCount) { watching = true; }
RealtimeProbe::~RealtimeProbe() { watching = wasWatching; }
int RealtimeProbe::heapCalls() const { return heapCallCount - heapAtStart; }
int RealtimeProbe::locks() const { return lockCallCount - locksAtStart; }

// Lets a test tell a true zero from a build in which nothing is counted.
bool RealtimeProbe::watchesHeap()
{
#if THUDLANTERN_PROBE_GLIBC && ! THUDLANTERN_SANITIZED_HEAP
    return true;
#else
    return false;
#endif
}

bool RealtimeProbe::watchesLocks()
{
#if THUDLANTERN_PROBE_GLIBC && ! THUDLANTERN_SANITIZED_LOCKS
    return true;
#else
    return false;
#endif
}
} // namespace Thudlantern::Testing

#if THUDLANTERN_PROBE_GLIBC && ! THUDLANTERN_SANITIZED_HEAP
// glibc's own entry points stay reachable under these names; memory they hand out is released by
// the C library's free, which is therefore not replaced.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)
    {
        if (watching)
            ++heapCallCount;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        if (watching)
            ++heapCallCount;
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        if (watching)
            ++heapCallCount;
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        if (watching)
            ++heapCallCount;
        return __libc_memalign (alignment, size);
    }

    // Goes through memalign, which does the counting; a count here as well would make one call
    // show as two.
    void* aligned_alloc (std::size_t alignment, std::size_t size) { return memalign (alignment, size); }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        void* p = memalign (alignment, size);
        // Reports failure by its return value and leaves *result untouched.
        if (p == nullptr)
            return 12; // ENOMEM
        *result = p;
        return 0;
    }
}
#endif

#if THUDLANTERN_PROBE_GLIBC && ! THUDLANTERN_SANITIZED_LOCKS
namespace
{
// Resolved on first use, without a guarded static: the guard itself may lock.
template <typename Function> Function realDefinition (std::atomic<Function>& cache, const char* name)
{
    // Relaxed order is enough: threads that race here look up the same function and store the same
    // pointer.
    auto f = cache.load (std::memory_order_relaxed);
    if (f == nullptr)
    {
        // RTLD_NEXT skips this program's own definition, which would otherwise call itself without
        // end.
        f = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (f, std::memory_order_relaxed);
    }
    return f;
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);
// Constant-initialised, so a lock taken before other static constructors have run finds null and
// looks the function up.
std::atomic<MutexFunction> realMutexLock { nullptr }, realMutexTryLock { nullptr };
std::atomic<RwLockFunction> realReadLock { nullptr }, realWriteLock { nullptr };
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (watching)
            ++lockCallCount;
        return realDefinition (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        // Counts the attempt, whether or not the lock is obtained.
        if (watching)
            ++lockCallCount;
        return realDefinition (realMutexTryLock, "pthread_mutex_trylock") (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        if (watching)
            ++lockCallCount;
        return realDefinition (realReadLock, "pthread_rwlock_rdlock") (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        if (watching)
            ++lockCallCount;
        return realDefinition (realWriteLock, "pthread_rwlock_wrlock") (lock);
    }
}
#endif
