#include "estimation/taglife/BinCurves.h"

#include "studydb/queries/BinsController.h"

namespace sorel {

BinCurves::BinCurves(const SurvivalFunctionMap& curves)
{
    BinsController bins;
    for (auto it = curves.cbegin(); it != curves.cend(); ++it) {
        for (int binId : bins.binIdsOfTagLifeDataset(it.key()))
            curves_[binId] = it.value();
    }
}

SurvivalFunction* BinCurves::of(int binId) const
{
    const auto found = curves_.find(binId);
    return found == curves_.end() ? nullptr : found->second;
}

} // namespace sorel
