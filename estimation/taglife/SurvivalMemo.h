#pragma once

#include <cstdint>
#include <vector>

namespace sorel {

class SurvivalFunction;

// The values of one survival function within one replicate, each distinct argument evaluated
// once: the fish of a cell share travel times, and resampled times repeat. Arguments are told
// apart by their bits, so every value is exactly what the function gives. An open-addressing
// table that clear() empties without touching its slots, so a replicate allocates nothing once
// the table has grown to the replicate's size.
// Cache-line aligned: each worker writes its own memo on every new argument.
class alignas(64) SurvivalMemo {
public:
    explicit SurvivalMemo(const SurvivalFunction& function);

    double value(double t);
    // Evaluates the function at those of the times it has no value of yet, all at once (a
    // curve may evaluate several side by side); value() then finds them.
    void evaluate(const double* times, int count);
    // Forgets every value: for a refitted function.
    void clear();
    // Forgets every value and serves another function from now on.
    void rebind(const SurvivalFunction& function)
    {
        function_ = &function;
        clear();
    }

private:
    struct Slot {
        std::uint64_t bits = 0;
        double value = 0.0;
        std::uint32_t generation = 0;
    };

    void grow();

    const SurvivalFunction* function_;
    std::vector<Slot> slots_;
    std::uint32_t generation_ = 1;
    std::size_t used_ = 0;
    // evaluate()'s new times, their slots and values.
    std::vector<double> newTimes_;
    std::vector<std::size_t> newSlots_;
    std::vector<double> newValues_;
};

} // namespace sorel
