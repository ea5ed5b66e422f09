#pragma once

#include "estimation/statistics/SorelStatistics.h"

#include <QVector>

#include <memory>
#include <vector>

namespace sorel {

// Owned statistics objects, one per release or per bin, as the design holders keep them.
using StatisticsList = std::vector<std::unique_ptr<SorelStatistics>>;

// Null outside the list.
const SorelStatistics* statisticsAt(const StatisticsList& list, int index);
const SorelStatistics* statisticsAt(const std::vector<StatisticsList>& lists, int index,
                                    int innerIndex);
// Number of entries of lists[index]; 0 outside.
int statisticsCount(const std::vector<StatisticsList>& lists, int index);

// One object per bin of the release, in bin-name order, from the histories of its dataset: its
// tags over the given sites, or its share of the virtual release the release forms at the first
// active site.
StatisticsList singleBinStatistics(int releaseId, const QVector<int>& siteIds,
                                   const DatasetHistories& histories);
StatisticsList virtualBinStatistics(int releaseId, const DatasetHistories& histories);

} // namespace sorel
