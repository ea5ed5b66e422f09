/*
 * Feeds the paired design's CJS records to the shared closed-form base and takes the design
 * survival and its variance from a calculator that reads the same records.
 */
#include "estimation/estimates/PairedReleaseCorrectedEstimates.h"

#include "estimation/estimates/SorelCjsEstimatesPaired.h"
#include "estimation/statistics/PairedReleaseStatistics.h"

namespace sorel {

// The base is built before paired_, so cjs() already gives the records when the calculator takes
// them.
PairedReleaseCorrectedEstimates::PairedReleaseCorrectedEstimates(
    const PairedReleaseStatistics& statistics, const TagLifeCorrectionI& correction)
    : CorrectedClosedFormEstimates(
          std::make_unique<SorelCjsEstimatesPaired>(statistics), correction, 2,
          statistics.release(0) ? statistics.release(0)->occasionCount() : 0),
      paired_(*cjs(), correction)
{
}

double PairedReleaseCorrectedEstimates::designSurvival() const
{
    return paired_.survival();
}

double PairedReleaseCorrectedEstimates::designSurvivalVariance() const
{
    return paired_.survivalVariance();
}

} // namespace sorel
