#include "estimation/taglife/SurvivalMemo.h"

#include "estimation/taglife/SurvivalFunction.h"

#include <cstring>

namespace sorel {

namespace {
constexpr std::size_t initialSlots = 1024;

std::size_t slotOf(std::uint64_t bits, std::size_t mask)
{
    // Mixes the bits (times often differ only in their low mantissa bits).
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return static_cast<std::size_t>(bits) & mask;
}
} // namespace

SurvivalMemo::SurvivalMemo(const SurvivalFunction& function)
    : function_(&function), slots_(initialSlots)
{
}

void SurvivalMemo::clear()
{
    used_ = 0;
    if (++generation_ == 0) {
        slots_.assign(slots_.size(), Slot());
        generation_ = 1;
    }
}

double SurvivalMemo::value(double t)
{
    std::uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(bits, mask);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.generation != generation_) {
            const double value = function_->value(t);
            slot = Slot{bits, value, generation_};
            if (++used_ * 2 > slots_.size())
                grow();
            return value;
        }
        if (slot.bits == bits)
            return slot.value;
    }
}

void SurvivalMemo::evaluate(const double* times, int count)
{
    // Room for every time first, so that the slots taken below stay where they are.
    while ((used_ + static_cast<std::size_t>(count)) * 2 > slots_.size())
        grow();
    newTimes_.clear();
    newSlots_.clear();
    const std::size_t mask = slots_.size() - 1;
    for (int n = 0; n < count; ++n) {
        std::uint64_t bits;
        std::memcpy(&bits, &times[n], sizeof bits);
        for (std::size_t i = slotOf(bits, mask);; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.generation != generation_) {
                slot = Slot{bits, 0.0, generation_};
                ++used_;
                newTimes_.push_back(times[n]);
                newSlots_.push_back(i);
                break;
            }
            if (slot.bits == bits)
                break;
        }
    }
    newValues_.resize(newTimes_.size());
    function_->values(newTimes_.data(), newValues_.data(), static_cast<int>(newTimes_.size()));
    for (std::size_t k = 0; k < newSlots_.size(); ++k)
        slots_[newSlots_[k]].value = newValues_[k];
}

void SurvivalMemo::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.generation != generation_)
            continue;
        std::size_t i = slotOf(slot.bits, mask);
        while (slots_[i].generation == generation_)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

} // namespace sorel
