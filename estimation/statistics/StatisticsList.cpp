/*
 * Gives the design holders range-checked lookups in their lists and builds the lists of bins. The
 * pointers returned stay owned by the list, so they must not be deleted or outlive its entries.
 */
#include "estimation/statistics/StatisticsList.h"

#include "estimation/statistics/SorelSingleStatisticsBin.h"
#include "estimation/statistics/SorelVirtualStatisticsBin.h"
#include "studydb/queries/BinsController.h"

namespace sorel {

const SorelStatistics* statisticsAt(const StatisticsList& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

const SorelStatistics* statisticsAt(const std::vector<StatisticsList>& lists, int index,
                                    int innerIndex)
{
    // Only the outer index is checked here; the inner one is checked by the call below, so either
    // being out of range gives null.
    if (index < 0 || index >= static_cast<int>(lists.size()))
        return nullptr;
    return statisticsAt(lists[static_cast<std::size_t>(index)], innerIndex);
}

int statisticsCount(const std::vector<StatisticsList>& lists, int index)
{
    if (index < 0 || index >= static_cast<int>(lists.size()))
        return 0;
    return static_cast<int>(lists[static_cast<std::size_t>(index)].size());
}

StatisticsList singleBinStatistics(int releaseId, const QVector<int>& siteIds,
                                   const DatasetHistories& histories)
{
    StatisticsList bins;
    for (int binId : BinsController().binIds(releaseId))
        bins.push_back(std::make_unique<SorelSingleStatisticsBin>(binId, siteIds, histories));
    return bins;
}

// Asks for the bin ids just as singleBinStatistics() does, so bin index i means the same bin in
// both lists while the stored bins stay unchanged.
StatisticsList virtualBinStatistics(int releaseId, const DatasetHistories& histories)
{
    StatisticsList bins;
    for (int binId : BinsController().binIds(releaseId))
        bins.push_back(std::make_unique<SorelVirtualStatisticsBin>(binId, histories));
    return bins;
}

} // namespace sorel
