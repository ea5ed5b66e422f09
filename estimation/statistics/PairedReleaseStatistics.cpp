/*
 * Builds the release and bin statistics of a paired design from a single read of the dataset's
 * histories.
 */
#include "estimation/statistics/PairedReleaseStatistics.h"

#include "estimation/statistics/SorelSingleStatisticsRelease.h"
#include "studydb/queries/GroupsReleasesController.h"

namespace sorel {

PairedReleaseStatistics::PairedReleaseStatistics(int datasetId)
{
    const DatasetHistories histories(datasetId);
    const QVector<int>& sites = histories.siteIds();
    GroupsReleasesController groups;
    // The order matters: index 0 of both releases_ and bins_ belongs to R1 and index 1 to R2.
    const int releaseIds[] = {groups.r1ReleaseId(datasetId), groups.r2ReleaseId(datasetId)};
    for (int releaseId : releaseIds) {
        releases_.push_back(
            std::make_unique<SorelSingleStatisticsRelease>(releaseId, sites, histories));
        bins_.push_back(singleBinStatistics(releaseId, sites, histories));
    }
}

} // namespace sorel
