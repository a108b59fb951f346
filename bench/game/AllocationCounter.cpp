#include "bench/game/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
// BENCH_TRACE_ALLOCATIONS=1 prints the call stack of every counted allocation to stderr: how a
// steady frame's allocation is found.
const bool g_trace = std::getenv("BENCH_TRACE_ALLOCATIONS") != nullptr;

void trace() {
    t_counting = false;  // backtrace() may allocate on its first call
    void* frames[24];
    const int depth = backtrace(frames, 24);
    static const char kRule[] = "--- allocation in a counted frame\n";
    (void)!write(STDERR_FILENO, kRule, sizeof kRule - 1);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    t_counting = true;
}
}  // namespace

namespace bench {
void startCountingAllocations() {
    t_allocations = 0;
    t_counting = true;
}
long stopCountingAllocations() {
    t_counting = false;
    return t_allocations;
}
}  // namespace bench

// In a file of their own, so that no caller is inlined against the plain free() below.
void* operator new(std::size_t size) {
    if (t_counting) {
        ++t_allocations;
        if (g_trace) trace();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
