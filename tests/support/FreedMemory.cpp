#include "FreedMemory.h"

#include <cstddef>
#include <new>

// glibc's own free, which the replacement below forwards to.
extern "C" void __libc_free(void* p);

namespace {

constexpr int Capacity = 1 << 16;

// Written only by the watching thread, and read by it after stop().
thread_local bool watching = false;
const void* freed[Capacity];
int freedCount = 0;

} // namespace

namespace freed_memory {

void watch()
{
    freedCount = 0;
    watching = true;
}

void stop()
{
    watching = false;
}

bool wasFreed(const void* p)
{
    for (int i = 0; i < freedCount; ++i)
        if (freed[i] == p)
            return true;
    return false;
}

} // namespace freed_memory

// Defined in the program, this takes the place of the C library's free for every library it
// loads, Qt's and Qwt's included.
extern "C" void free(void* p)
{
    if (watching && p && freedCount < Capacity)
        freed[freedCount++] = p;
    __libc_free(p);
}

// The library's operator delete ends in free as well; these make sure it ends in the one above.
void operator delete(void* p) noexcept
{
    free(p);
}
void operator delete[](void* p) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    free(p);
}
