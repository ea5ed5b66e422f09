#pragma once

#include "estimation/statistics/SorelStatistics.h"

namespace sorel {

// The active tags of one release (all its bins) over a given list of sites.
class SorelSingleStatisticsRelease : public SorelStatistics {
public:
    SorelSingleStatisticsRelease(int releaseId, const QVector<int>& siteIds);
    // The same from the histories of the release's dataset.
    SorelSingleStatisticsRelease(int releaseId, const QVector<int>& siteIds,
                                 const DatasetHistories& histories);
};

} // namespace sorel
