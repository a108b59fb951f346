#pragma once
// Heap allocations made by the calling thread while counting is on (a replaced global operator new,
// linked into the benchmarks that include this).
namespace bench {
void startCountingAllocations();
// Stops counting; the allocations since the start.
long stopCountingAllocations();
}  // namespace bench
