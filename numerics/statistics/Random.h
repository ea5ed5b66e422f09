#pragma once

#include "numerics/statistics/RandomGenerator.h"

#include <cstdint>
#include <mutex>

namespace zor {

// The process-wide random generator. Created on first use and seeded with the current time in
// seconds, so every run draws a different sequence; seed() makes a run reproducible.
// Draws and re-seeding are serialised by a mutex, so any thread may draw; draws made by several
// threads at once interleave in no fixed order. The bootstraps draw one seed per attempt from
// it, in attempt order, and their attempts draw from generators of their own.
class Random {
public:
    static Random& instance();

    std::uint64_t next();
    // Restarts the sequence as a generator freshly seeded with value.
    void seed(std::uint64_t value);
    // The generator's position in its sequence, to go back to later: a caller that draws ahead
    // puts back the position where its sequential counterpart would have stopped.
    RandomGenerator state();
    void setState(const RandomGenerator& state);

    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

private:
    Random();

    std::mutex mutex;
    RandomGenerator generator;
};

} // namespace zor
