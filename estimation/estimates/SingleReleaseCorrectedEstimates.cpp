/*
 * Supplies the closed-form base with the single design's CJS records and forwards the cumulative
 * and pooled queries to one calculator over the same records. The calculator copies the numbers
 * released at construction but reads survivals and factors at each query, so the correction is in
 * use for as long as queries are made.
 */
#include "estimation/estimates/SingleReleaseCorrectedEstimates.h"

#include "estimation/estimates/SorelCjsEstimatesSingle.h"
#include "estimation/statistics/SingleReleaseStatistics.h"

namespace sorel {

namespace {
// A null first release counts as zero occasions.
int occasionsOf(const SorelStatistics* statistics)
{
    return statistics ? statistics->occasionCount() : 0;
}
} // namespace

// The calculator keeps a reference to the records behind cjs(). That works because the base is
// constructed before this member and destroyed after it.
SingleReleaseCorrectedEstimates::SingleReleaseCorrectedEstimates(
    const SingleReleaseStatistics& statistics, const TagLifeCorrectionI& correction)
    : CorrectedClosedFormEstimates(std::make_unique<SorelCjsEstimatesSingle>(statistics),
                                   correction, statistics.releaseCount(),
                                   occasionsOf(statistics.release(0))),
      aggregates_(statistics, *cjs(), correction)
{
}

double SingleReleaseCorrectedEstimates::pooledSurvival(int reach) const
{
    return aggregates_.pooledSurvival(reach);
}

double SingleReleaseCorrectedEstimates::pooledSurvivalVariance(int reach) const
{
    return aggregates_.pooledSurvivalVariance(reach);
}

double SingleReleaseCorrectedEstimates::cumulativeSurvival(int release, int reach) const
{
    return aggregates_.cumulativeSurvival(release, reach);
}

double SingleReleaseCorrectedEstimates::cumulativeSurvivalVariance(int release, int reach) const
{
    return aggregates_.cumulativeSurvivalVariance(release, reach);
}

double SingleReleaseCorrectedEstimates::pooledCumulativeSurvival(int reach) const
{
    return aggregates_.pooledCumulativeSurvival(reach);
}

double SingleReleaseCorrectedEstimates::pooledCumulativeSurvivalVariance(int reach) const
{
    return aggregates_.pooledCumulativeSurvivalVariance(reach);
}

} // namespace sorel
