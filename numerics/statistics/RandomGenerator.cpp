/*
 * Draws 64-bit numbers by advancing three state words, u, v and w, in different ways and mixing
 * them.
 */
#include "numerics/statistics/RandomGenerator.h"

namespace zor {

RandomGenerator::RandomGenerator(std::uint64_t seed) : u(0), v(4101842887655102017ULL), w(1)
{
    // The discarded draws in between spread the seed into v and w, so their order fixes the
    // sequence.
    u = seed ^ v;
    next();
    v = u;
    next();
    w = v;
    next();
}

std::uint64_t RandomGenerator::next()
{
    // Unsigned arithmetic wraps modulo 2^64, as the generator requires.
    u = u * 2862933555777941757ULL + 7046029254386353087ULL;
    v ^= v >> 17;
    v ^= v << 31;
    v ^= v >> 8;
    w = 4294957665ULL * (w & 0xffffffffULL) + (w >> 32);
    std::uint64_t x = u ^ (u << 21);
    x ^= x >> 35;
    x ^= x << 4;
    return (x + v) ^ w;
}

} // namespace zor
