/*
 * Looks up the bins of each curve's dataset; a dataset without bins still gets an entry, with an
 * empty set.
 */
#include "estimation/taglife/TagLifeBins.h"

#include "studydb/queries/BinsController.h"

namespace sorel {

TagLifeBins readTagLifeBins(const SurvivalFunctionMap& curves)
{
    BinsController bins;
    TagLifeBins mapped;
    for (auto it = curves.cbegin(); it != curves.cend(); ++it) {
        std::set<int>& ids = mapped[it.key()];
        for (int binId : bins.binIdsOfTagLifeDataset(it.key()))
            ids.insert(binId);
    }
    return mapped;
}

} // namespace sorel
