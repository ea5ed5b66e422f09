#pragma once
// Counts the heap allocations a stretch of code makes on the calling thread:
// every malloc, calloc and realloc (what Qt's containers call) and every
// operator new (which goes through malloc). The program that uses it gets this
// file's replacements of those functions, so it must be a binary of its own.

namespace allocation_counter {

void start();
// The allocations since start() on this thread; counting stops.
long stop();

} // namespace allocation_counter
