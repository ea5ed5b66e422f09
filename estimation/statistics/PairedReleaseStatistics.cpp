#include "estimation/statistics/PairedReleaseStatistics.h"

#include "estimation/statistics/SorelSingleStatisticsRelease.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/SitesController.h"

namespace sorel {

PairedReleaseStatistics::PairedReleaseStatistics(int datasetId)
{
    const QVector<int> sites = SitesController().activeSiteIds(datasetId);
    GroupsReleasesController groups;
    const int releaseIds[] = {groups.r1ReleaseId(datasetId), groups.r2ReleaseId(datasetId)};
    for (int releaseId : releaseIds) {
        StatisticsList bins;
        releases_.push_back(
            std::make_unique<SorelSingleStatisticsRelease>(releaseId, sites, &bins));
        bins_.push_back(std::move(bins));
    }
}

} // namespace sorel
