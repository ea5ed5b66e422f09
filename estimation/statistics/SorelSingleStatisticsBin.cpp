/*
 * Picks one bin's tags by bin id and lets load() fill the tables during construction, so an object
 * is complete once built and needs no further call.
 */
#include "estimation/statistics/SorelSingleStatisticsBin.h"

namespace sorel {

SorelSingleStatisticsBin::SorelSingleStatisticsBin(int binId, const QVector<int>& siteIds)
    : SorelSingleStatisticsBin(binId, siteIds, DatasetHistories::ofBin(binId))
{
}

SorelSingleStatisticsBin::SorelSingleStatisticsBin(int binId, const QVector<int>& siteIds,
                                                   const DatasetHistories& histories)
{
    load(histories, siteIds,
         [binId](const DatasetHistories::Tag& tag) { return tag.binId == binId; });
}

} // namespace sorel
