#include "estimation/taglife/SurvivalMemo.h"

#include "estimation/taglife/SurvivalFunction.h"

#include <cstring>

namespace sorel {

double SurvivalMemo::value(double t)
{
    std::uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    const auto found = values_.find(bits);
    if (found != values_.end())
        return found->second;
    const double value = function_.value(t);
    values_.emplace(bits, value);
    return value;
}

} // namespace sorel
