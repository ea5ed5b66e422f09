#include "estimation/statistics/SingleReleaseStatistics.h"

#include "estimation/statistics/SorelSingleStatisticsRelease.h"
#include "estimation/statistics/SorelVirtualStatisticsRelease.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

SingleReleaseStatistics::SingleReleaseStatistics(int datasetId)
{
    const QVector<int> sites = SitesController().activeSiteIds(datasetId);
    GroupsReleasesController groups;
    if (SorelSettings::instance()->value(UsingVirtualReleaseKey).toBool()) {
        for (int releaseId : groups.virtualReleaseIds(datasetId)) {
            releases_.push_back(std::make_unique<SorelVirtualStatisticsRelease>(releaseId));
            bins_.push_back(virtualBinStatistics(releaseId));
            actualBins_.push_back(singleBinStatistics(releaseId, sites));
        }
        return;
    }
    const int releaseId = groups.r1ReleaseId(datasetId);
    if (releaseId < 0)
        return;
    StatisticsList bins;
    releases_.push_back(std::make_unique<SorelSingleStatisticsRelease>(releaseId, sites, &bins));
    bins_.push_back(std::move(bins));
}

int SingleReleaseStatistics::released(int release, int occasion) const
{
    const SorelStatistics* statistics = this->release(release);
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
