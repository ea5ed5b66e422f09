/*
 * Sets up the paired design's CJS estimates by building a record table from the statistics and
 * handing it to the base class with release 0's statistics.
 */
#include "estimation/estimates/PairedReleaseCjsEstimates.h"

#include "estimation/estimates/SorelCjsEstimatesPaired.h"
#include "estimation/statistics/PairedReleaseStatistics.h"

namespace sorel {

PairedReleaseCjsEstimates::PairedReleaseCjsEstimates(const PairedReleaseStatistics& statistics)
    : CjsClosedFormEstimates(std::make_unique<SorelCjsEstimatesPaired>(statistics), 2,
                             statistics.bin(0, 0), statistics.release(0))
{
}

} // namespace sorel
