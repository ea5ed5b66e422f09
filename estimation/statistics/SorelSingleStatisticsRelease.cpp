/*
 * Picks one release's tags by release id, whatever their bin, and lets load() fill the tables
 * during construction.
 */
#include "estimation/statistics/SorelSingleStatisticsRelease.h"

namespace sorel {

// The histories need to last only until the delegated constructor ends, since load() keeps no
// reference to them.
SorelSingleStatisticsRelease::SorelSingleStatisticsRelease(int releaseId,
                                                           const QVector<int>& siteIds)
    : SorelSingleStatisticsRelease(releaseId, siteIds, DatasetHistories::ofRelease(releaseId))
{
}

SorelSingleStatisticsRelease::SorelSingleStatisticsRelease(int releaseId,
                                                           const QVector<int>& siteIds,
                                                           const DatasetHistories& histories)
{
    load(histories, siteIds,
         [releaseId](const DatasetHistories::Tag& tag) { return tag.releaseId == releaseId; });
}

} // namespace sorel
