#pragma once

#include "estimation/statistics/SorelStatistics.h"

namespace sorel {

// One bin's share of a virtual release: its active tags detected with code 1 at the first
// active site, over the dataset's active sites after the first.
class SorelVirtualStatisticsBin : public SorelStatistics {
public:
    explicit SorelVirtualStatisticsBin(int binId);
    // The same from the histories of the bin's dataset.
    SorelVirtualStatisticsBin(int binId, const DatasetHistories& histories);
};

} // namespace sorel
