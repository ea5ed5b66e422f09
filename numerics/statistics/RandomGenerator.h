#pragma once

#include <cstdint>

namespace zor {

// 64-bit generator combining a linear congruential step, an xorshift and a multiply-with-carry
// (the Ran generator of Numerical Recipes, third edition). Period about 3.1e57.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed);

    std::uint64_t next();

    // Whether two generators stand at the same place of the same sequence.
    bool operator==(const RandomGenerator& other) const
    {
        return u == other.u && v == other.v && w == other.w;
    }
    bool operator!=(const RandomGenerator& other) const { return !(*this == other); }

private:
    std::uint64_t u;
    std::uint64_t v;
    std::uint64_t w;
};

} // namespace zor
