#pragma once
// Tells which heap blocks a stretch of code freed on the calling thread: records the address of
// every free() (where operator delete ends) between watch() and stop(). The program that uses it
// gets this file's replacement of free(), so it must be a binary of its own.

namespace freed_memory {

void watch();
void stop();
// Whether the block at p was freed between watch() and stop(); the first 65536 frees count.
bool wasFreed(const void* p);

} // namespace freed_memory
