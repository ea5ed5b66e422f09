#pragma once

#include "estimation/statistics/StatisticsList.h"

namespace sorel {

// Statistics of the paired-release design over all active sites: release 0 is R1, release 1 is
// R2, each with its bins.
class PairedReleaseStatistics {
public:
    explicit PairedReleaseStatistics(int datasetId);

    // Null outside the holder.
    const SorelStatistics* release(int release) const { return statisticsAt(releases_, release); }
    const SorelStatistics* bin(int release, int bin) const
    {
        return statisticsAt(bins_, release, bin);
    }
    int binCount(int release) const { return statisticsCount(bins_, release); }

private:
    StatisticsList releases_;
    std::vector<StatisticsList> bins_;
};

} // namespace sorel
