/*
 * Builds the triple design's CJS records and hands them to the shared closed-form base, with a
 * release count that adds R2 and R3 to the V1 releases.
 */
#include "estimation/estimates/TripleReleaseCjsEstimates.h"

#include "estimation/estimates/SorelCjsEstimatesTriple.h"
#include "estimation/statistics/TripleReleaseStatistics.h"

namespace sorel {

TripleReleaseCjsEstimates::TripleReleaseCjsEstimates(const TripleReleaseStatistics& statistics)
    : CjsClosedFormEstimates(std::make_unique<SorelCjsEstimatesTriple>(statistics),
                             statistics.releaseCount() + 2, statistics.bin(0, 0),
                             statistics.release(0))
{
}

} // namespace sorel
