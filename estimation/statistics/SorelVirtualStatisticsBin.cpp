/*
 * Keeps one bin's tags that also form the virtual release; mid(1) drops the first site, which
 * serves as the release and not as an occasion.
 */
#include "estimation/statistics/SorelVirtualStatisticsBin.h"

namespace sorel {

SorelVirtualStatisticsBin::SorelVirtualStatisticsBin(int binId)
    : SorelVirtualStatisticsBin(binId, DatasetHistories::ofBin(binId))
{
}

SorelVirtualStatisticsBin::SorelVirtualStatisticsBin(int binId, const DatasetHistories& histories)
{
    load(histories, histories.siteIds().mid(1), [binId](const DatasetHistories::Tag& tag) {
        return tag.formsVirtualRelease && tag.binId == binId;
    });
}

} // namespace sorel
