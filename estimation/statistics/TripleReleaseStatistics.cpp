/*
 * Builds the triple design's statistics in the constructor from one reading of the histories, then
 * answers queries by release index. The V1 releases sit in lists, R2 and R3 in members of their
 * own; release() and binsOf() join the two into one index range, and the other queries except
 * actualBin() go through them.
 */
#include "estimation/statistics/TripleReleaseStatistics.h"

#include "estimation/statistics/SorelSingleStatisticsRelease.h"
#include "estimation/statistics/SorelVirtualStatisticsRelease.h"
#include "studydb/queries/GroupsReleasesController.h"

namespace sorel {

TripleReleaseStatistics::TripleReleaseStatistics(int datasetId)
{
    const DatasetHistories histories(datasetId);
    const QVector<int>& sites = histories.siteIds();
    GroupsReleasesController groups;
    // The three lists get one entry per pass, which keeps them equally long; binsOf() relies on
    // this when it indexes bins_ by a limit taken from releases_.
    for (int releaseId : groups.virtualReleaseIds(datasetId)) {
        releases_.push_back(std::make_unique<SorelVirtualStatisticsRelease>(releaseId, histories));
        bins_.push_back(virtualBinStatistics(releaseId, histories));
        actualBins_.push_back(singleBinStatistics(releaseId, sites, histories));
    }
    // R2 and R3 are released below the first two sites.
    const QVector<int> lowerSites = sites.mid(2);
    const int r2 = groups.r2ReleaseId(datasetId);
    const int r3 = groups.r3ReleaseId(datasetId);
    // With five active sites these tables have 3 occasions, the virtual releases 4 and the actual
    // bins 5. Both objects are made in any case, so release() is not null for R2 or R3.
    r2Release_ = std::make_unique<SorelSingleStatisticsRelease>(r2, lowerSites, histories);
    r3Release_ = std::make_unique<SorelSingleStatisticsRelease>(r3, lowerSites, histories);
    r2Bins_ = singleBinStatistics(r2, lowerSites, histories);
    r3Bins_ = singleBinStatistics(r3, lowerSites, histories);
}

int TripleReleaseStatistics::released(int release, int occasion) const
{
    const SorelStatistics* statistics = this->release(release);
    return statistics ? statistics->released(0, occasion) : -1;
}

const SorelStatistics* TripleReleaseStatistics::release(int release) const
{
    const int n = releaseCount();
    if (release == n)
        return r2Release_.get();
    if (release == n + 1)
        return r3Release_.get();
    // Negative indexes and those above n + 1 end here and give null.
    return statisticsAt(releases_, release);
}

const StatisticsList* TripleReleaseStatistics::binsOf(int release) const
{
    const int n = releaseCount();
    if (release == n)
        return &r2Bins_;
    if (release == n + 1)
        return &r3Bins_;
    // R2 and R3 are already handled, so what exceeds n is outside. With n = 2, indexes 0 and 1
    // reach bins_, 2 and 3 returned above, and 4 gives null.
    if (release < 0 || release > n)
        return nullptr;
    return &bins_[static_cast<std::size_t>(release)];
}

const SorelStatistics* TripleReleaseStatistics::bin(int release, int bin) const
{
    const StatisticsList* bins = binsOf(release);
    return bins ? statisticsAt(*bins, bin) : nullptr;
}

const SorelStatistics* TripleReleaseStatistics::actualBin(int release, int bin) const
{
    // Holds V1 releases only, so the indexes of R2 and R3 give null here.
    return statisticsAt(actualBins_, release, bin);
}

int TripleReleaseStatistics::binCount(int release) const
{
    const StatisticsList* bins = binsOf(release);
    return bins ? static_cast<int>(bins->size()) : 0;
}

int TripleReleaseStatistics::occasionCount(int release) const
{
    const SorelStatistics* statistics = this->release(release);
    return statistics ? statistics->occasionCount() : -1;
}

int TripleReleaseStatistics::binOccasionCount(int release, int bin) const
{
    const SorelStatistics* statistics = this->bin(release, bin);
    return statistics ? statistics->occasionCount() : -1;
}

} // namespace sorel
