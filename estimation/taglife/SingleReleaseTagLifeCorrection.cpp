/*
 * Registers the records, cells and cell pairs of the single-release design, in one of two layouts
 * chosen by the virtual-release setting. The setting must agree with the one the release map was
 * built with, since it decides whether site index 0 is a site or the release. A first pass handles
 * each active bin by itself; with the virtual release a second pass pairs bins across releases.
 */
#include "estimation/taglife/SingleReleaseTagLifeCorrection.h"

#include "estimation/environment/SorelEnvironment.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/taglife/ReleaseMap.h"
#include "studydb/queries/TravelTimeData.h"

namespace sorel {

SingleReleaseTagLifeCorrection::SingleReleaseTagLifeCorrection(
    const SingleReleaseStatistics& statistics, const SorelEnvironment& environment,
    const ReleaseMap& releaseMap)
    : TagLifeCorrection(environment, releaseMap), statistics_(statistics)
{
}

// Defined where TravelTimeData is complete, for the unique_ptr's deletion.
SingleReleaseTagLifeCorrection::~SingleReleaseTagLifeCorrection() = default;

TravelTimeData& SingleReleaseTagLifeCorrection::timeData()
{
    if (!timeData_) {
        if (settings().usingVirtualRelease)
            timeData_ = std::make_unique<TravelTimeData>(environment().firstSiteId(),
                                                         environment().virtualReleaseIds());
        else
            timeData_ = std::make_unique<TravelTimeData>(-1, QVector<int>());
    }
    return *timeData_;
}

void SingleReleaseTagLifeCorrection::prepare(const QVector<int>& activeBinIds)
{
    // Called for its effect: the data are made even if no bin turns out active.
    timeData();
    const ReleaseMap& map = releaseMap();
    const bool virtualRelease = settings().usingVirtualRelease;
    for (int r = 0; r < map.releaseCount(); ++r) {
        const int siteCount = map.releaseSiteIds()[r].size();
        for (int b = 0; b < map.releaseBinIds()[r].size(); ++b) {
            if (!activeBinIds.contains(map.binId(r, b)))
                continue;
            if (virtualRelease) {
                addRecords(r, b, statistics_.bin(r, b), statistics_.actualBin(r, b));
                addBinCells(r, b);
                // Starts at index 0, which is the first active site here and not the release.
                addConsecutivePairs(r, b, 0, siteCount - 1);
            } else {
                addRecords(r, b, statistics_.bin(r, b));
                addBinCells(r, b);
                const int binId = map.binId(r, b);
                // Index 0 is the release and is left out. A row of 4 gives the pairs 1-2, 1-3 and
                // 2-3.
                for (int k = 1; k < siteCount; ++k) {
                    for (int l = k + 1; l < siteCount; ++l)
                        addPair(binId, map.siteId(r, k), binId, map.siteId(r, l));
                }
            }
        }
    }
    if (!virtualRelease)
        return;
    // The pooled estimates combine the first bins of the releases.
    for (int r = 0; r < map.releaseCount(); ++r) {
        // This is -1 for a release without bins, which is then skipped unless the active ids hold
        // -1.
        const int first = map.binId(r, 0);
        if (!activeBinIds.contains(first))
            continue;
        // Beginning after r takes each two releases once.
        for (int q = r + 1; q < map.releaseCount(); ++q) {
            const int other = map.binId(q, 0);
            if (!activeBinIds.contains(other))
                continue;
            // The count of release r serves for q as well, which relies on both rows having the
            // same sites, as SingleReleaseMapDb builds them.
            const int siteCount = map.releaseSiteIds()[r].size();
            // Stops at siteCount - 2 so that k + 1 is still in the row. With 4 sites, k = 1 gives
            // 1-1, 1-2 and 2-1, and k = 2 gives 2-2, 2-3 and 3-2; with 2 sites there are no pairs.
            for (int k = 1; k <= siteCount - 2; ++k) {
                addPair(first, map.siteId(r, k), other, map.siteId(q, k));
                addPair(first, map.siteId(r, k), other, map.siteId(q, k + 1));
                addPair(first, map.siteId(r, k + 1), other, map.siteId(q, k));
            }
        }
    }
}

} // namespace sorel
