#pragma once

#include "estimation/statistics/SorelStatistics.h"
#include "estimation/statistics/StatisticsList.h"

namespace sorel {

// The active tags of one release (all its bins) over a given list of sites.
class SorelSingleStatisticsRelease : public SorelStatistics {
public:
    SorelSingleStatisticsRelease(int releaseId, const QVector<int>& siteIds);
    // The same, and fills *bins with what singleBinStatistics(releaseId, siteIds) gives, one
    // object per bin in bin-name order with equal values, from one read of the release's
    // detections: each tag's history goes to the release and to its bin.
    SorelSingleStatisticsRelease(int releaseId, const QVector<int>& siteIds, StatisticsList* bins);
};

} // namespace sorel
