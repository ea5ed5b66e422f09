#pragma once

#include "estimation/statistics/SorelStatistics.h"

namespace sorel {

// The active tags of one bin over a given list of sites.
class SorelSingleStatisticsBin : public SorelStatistics {
public:
    SorelSingleStatisticsBin(int binId, const QVector<int>& siteIds);
};

} // namespace sorel
