/*
 * Builds the single design's statistics in the constructor; afterwards the object is only read.
 * One DatasetHistories object serves the releases and bins alike, and releases_ and bins_ grow
 * together, so one release index fits both. The count queries go through release(), whose null for
 * an unknown index becomes -1.
 */
#include "estimation/statistics/SingleReleaseStatistics.h"

#include "estimation/statistics/SorelSingleStatisticsRelease.h"
#include "estimation/statistics/SorelVirtualStatisticsRelease.h"
#include "studydb/queries/GroupsReleasesController.h"

namespace sorel {

SingleReleaseStatistics::SingleReleaseStatistics(int datasetId, bool usingVirtualRelease)
{
    GroupsReleasesController groups;
    if (usingVirtualRelease) {
        const DatasetHistories histories(datasetId);
        for (int releaseId : groups.virtualReleaseIds(datasetId)) {
            releases_.push_back(
                std::make_unique<SorelVirtualStatisticsRelease>(releaseId, histories));
            bins_.push_back(virtualBinStatistics(releaseId, histories));
            // Over all active sites the first site is an occasion of its own: with four active
            // sites these tables have 4 occasions, those in bins_ 3.
            actualBins_.push_back(singleBinStatistics(releaseId, histories.siteIds(), histories));
        }
        return;
    }
    const int releaseId = groups.r1ReleaseId(datasetId);
    // Leaving here keeps the lists empty, so releaseCount() is 0 and the count queries answer -1.
    if (releaseId < 0)
        return;
    const DatasetHistories histories(datasetId);
    const QVector<int>& sites = histories.siteIds();
    releases_.push_back(
        std::make_unique<SorelSingleStatisticsRelease>(releaseId, sites, histories));
    bins_.push_back(singleBinStatistics(releaseId, sites, histories));
}

int SingleReleaseStatistics::released(int release, int occasion) const
{
    const SorelStatistics* statistics = this->release(release);
    // Group 0 is the only group load() sets up; occasion is passed on unchecked.
    return statistics ? statistics->released(0, occasion) : -1;
}

int SingleReleaseStatistics::releasedRedetected(int release, int occasion) const
{
    const SorelStatistics* statistics = this->release(release);
    return statistics ? statistics->releasedRedetected(0, occasion) : -1;
}

int SingleReleaseStatistics::redetected(int release, int occasion) const
{
    const SorelStatistics* statistics = this->release(release);
    return statistics ? statistics->redetected(0, occasion) : -1;
}

int SingleReleaseStatistics::missedRedetectedLater(int release, int occasion) const
{
    const SorelStatistics* statistics = this->release(release);
    return statistics ? statistics->missedRedetectedLater(0, occasion) : -1;
}

} // namespace sorel
