/*
 * Builds one record per release in index order, adding its bins straight after it because addBin
 * has no release argument and appends to the last one.
 */
#include "estimation/estimates/SorelCjsEstimatesSingle.h"

#include "estimation/statistics/SingleReleaseStatistics.h"

namespace sorel {

SorelCjsEstimatesSingle::SorelCjsEstimatesSingle(const SingleReleaseStatistics& statistics)
{
    for (int i = 0; i < statistics.releaseCount(); ++i) {
        addRelease(*statistics.release(i));
        for (int j = 0; j < statistics.binCount(i); ++j)
            addBin(*statistics.bin(i, j));
    }
}

} // namespace sorel
