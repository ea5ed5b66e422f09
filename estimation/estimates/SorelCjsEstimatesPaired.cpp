/*
 * Builds the records of the two releases in index order, adding each release's bins before the
 * next release because addBin appends to the last one.
 */
#include "estimation/estimates/SorelCjsEstimatesPaired.h"

#include "estimation/statistics/PairedReleaseStatistics.h"

namespace sorel {

SorelCjsEstimatesPaired::SorelCjsEstimatesPaired(const PairedReleaseStatistics& statistics)
{
    for (int i = 0; i < 2; ++i) {
        addRelease(*statistics.release(i));
        for (int j = 0; j < statistics.binCount(i); ++j)
            addBin(*statistics.bin(i, j));
    }
}

} // namespace sorel
