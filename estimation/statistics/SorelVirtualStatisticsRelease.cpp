/*
 * Keeps the tags of one release that form its virtual release and loads them over the later sites.
 */
#include "estimation/statistics/SorelVirtualStatisticsRelease.h"

namespace sorel {

SorelVirtualStatisticsRelease::SorelVirtualStatisticsRelease(int releaseId)
    : SorelVirtualStatisticsRelease(releaseId, DatasetHistories::ofRelease(releaseId))
{
}

SorelVirtualStatisticsRelease::SorelVirtualStatisticsRelease(int releaseId,
                                                             const DatasetHistories& histories)
{
    // With active sites 5, 8 and 9, the occasions are 8 and 9.
    load(histories, histories.siteIds().mid(1), [releaseId](const DatasetHistories::Tag& tag) {
        return tag.formsVirtualRelease && tag.releaseId == releaseId;
    });
}

} // namespace sorel
