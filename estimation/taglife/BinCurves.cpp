/*
 * Joins curves per tag-life dataset with bins per dataset into one lookup by bin id.
 */
#include "estimation/taglife/BinCurves.h"

namespace sorel {

BinCurves::BinCurves(const SurvivalFunctionMap& curves, const TagLifeBins& bins)
{
    for (auto it = curves.cbegin(); it != curves.cend(); ++it) {
        const auto mapped = bins.find(it.key());
        if (mapped == bins.end())
            continue;
        // A bin listed under several datasets keeps the curve visited last.
        for (int binId : mapped->second)
            curves_[binId] = it.value();
    }
}

SurvivalFunction* BinCurves::of(int binId) const
{
    const auto found = curves_.find(binId);
    return found == curves_.end() ? nullptr : found->second;
}

} // namespace sorel
