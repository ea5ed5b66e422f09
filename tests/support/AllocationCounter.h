#pragma once
// Counts the heap allocations a stretch of code makes on the calling thread.
// The program that uses it gets this file's replacement of the global operator
// new, so it must be a binary of its own.

namespace allocation_counter {

void start();
// The allocations since start() on this thread; counting stops.
long stop();

} // namespace allocation_counter
