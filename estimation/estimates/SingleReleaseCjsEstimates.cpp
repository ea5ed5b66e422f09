/*
 * Builds the CJS records of the single design's releases and bins and hands them to the shared
 * closed-form base, along with the first bin and first release.
 */
#include "estimation/estimates/SingleReleaseCjsEstimates.h"

#include "estimation/estimates/SorelCjsEstimatesSingle.h"
#include "estimation/statistics/SingleReleaseStatistics.h"

namespace sorel {

SingleReleaseCjsEstimates::SingleReleaseCjsEstimates(const SingleReleaseStatistics& statistics)
    : CjsClosedFormEstimates(std::make_unique<SorelCjsEstimatesSingle>(statistics),
                             statistics.releaseCount(), statistics.bin(0, 0), statistics.release(0))
{
}

} // namespace sorel
