/*
 * Builds the records in the index order of the statistics, with two releases beyond
 * releaseCount(), each followed at once by its bins because addBin appends to the last release.
 */
#include "estimation/estimates/SorelCjsEstimatesTriple.h"

#include "estimation/statistics/TripleReleaseStatistics.h"

namespace sorel {

SorelCjsEstimatesTriple::SorelCjsEstimatesTriple(const TripleReleaseStatistics& statistics)
{
    // V1 releases, then R2 and R3.
    const int releases = statistics.releaseCount() + 2;
    for (int i = 0; i < releases; ++i) {
        addRelease(*statistics.release(i));
        for (int j = 0; j < statistics.binCount(i); ++j)
            addBin(*statistics.bin(i, j));
    }
}

} // namespace sorel
