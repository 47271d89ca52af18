#pragma once
// Counts heap allocations in a benchmark program: include in exactly one .cpp of the program,
// with RUNAWAY_COUNT_ALLOCATIONS defined before the include.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> allocations{0};
// The calling thread's own, so a benchmark can tell the main thread's from a worker's.
inline thread_local long long threadAllocations = 0;
}  // namespace bench

#ifdef RUNAWAY_COUNT_ALLOCATIONS
// GCC pairs our new with the library's delete when it inlines; both are ours here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    ++bench::threadAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    ++bench::threadAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
