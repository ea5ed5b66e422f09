#pragma once

#include "estimation/statistics/SorelStatistics.h"

namespace sorel {

// The active tags of one bin over a given list of sites.
class SorelSingleStatisticsBin : public SorelStatistics {
public:
    SorelSingleStatisticsBin(int binId, const QVector<int>& siteIds);
    // The same from the histories of the bin's dataset.
    SorelSingleStatisticsBin(int binId, const QVector<int>& siteIds,
                             const DatasetHistories& histories);
};

} // namespace sorel
