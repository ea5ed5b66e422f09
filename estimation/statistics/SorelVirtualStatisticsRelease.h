#pragma once

#include "estimation/statistics/SorelStatistics.h"

namespace sorel {

// The virtual release formed at the first active site by one actual release: its active tags
// detected there with code 1, over the dataset's active sites after the first. A tag removed at
// the first site (code 2) does not enter it.
class SorelVirtualStatisticsRelease : public SorelStatistics {
public:
    explicit SorelVirtualStatisticsRelease(int releaseId);
    // The same from the histories of the release's dataset.
    SorelVirtualStatisticsRelease(int releaseId, const DatasetHistories& histories);
};

} // namespace sorel
