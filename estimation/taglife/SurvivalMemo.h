#pragma once

#include <cstdint>
#include <unordered_map>

namespace sorel {

class SurvivalFunction;

// The values of one survival function within one replicate, each distinct argument evaluated
// once: the fish of a cell share travel times, and resampled times repeat. Arguments are told
// apart by their bits, so every value is exactly what the function gives.
class SurvivalMemo {
public:
    explicit SurvivalMemo(const SurvivalFunction& function) : function_(function) {}

    double value(double t);
    // Forgets every value: for a refitted function.
    void clear() { values_.clear(); }

private:
    const SurvivalFunction& function_;
    std::unordered_map<std::uint64_t, double> values_;
};

} // namespace sorel
