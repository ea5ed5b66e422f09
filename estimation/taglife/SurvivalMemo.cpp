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
