/*
 * Adds the pooled V1 survival and the dam survival to the base class's corrected closed-form
 * estimates. The bin counts are tested once, at construction, and the getters pass on the
 * calculator's values only if that test held.
 */
#include "estimation/estimates/TripleReleaseCorrectedEstimates.h"

#include "estimation/estimates/SorelCjsEstimatesTriple.h"
#include "estimation/statistics/TripleReleaseStatistics.h"

namespace sorel {

namespace {
bool everyReleaseHasOneBin(const TripleReleaseStatistics& statistics)
{
    // The V1 releases come first and R2 and R3 take the last two rows, so three V1 releases mean
    // rows 0 to 4.
    for (int r = 0; r < statistics.releaseCount() + 2; ++r) {
        if (statistics.binCount(r) != 1)
            return false;
    }
    return true;
}
} // namespace

// The base is built before the members and destroyed after them, so the calculator's reference to
// cjs() holds throughout.
TripleReleaseCorrectedEstimates::TripleReleaseCorrectedEstimates(
    const TripleReleaseStatistics& statistics, const TagLifeCorrectionI& correction)
    : CorrectedClosedFormEstimates(std::make_unique<SorelCjsEstimatesTriple>(statistics),
                                   correction, statistics.releaseCount() + 2,
                                   statistics.occasionCount(0) > 0 ? statistics.occasionCount(0)
                                                                   : 0),
      oneBinPerRelease_(everyReleaseHasOneBin(statistics)), triple_(statistics, *cjs(), correction)
{
}

double TripleReleaseCorrectedEstimates::designSurvival() const
{
    return oneBinPerRelease_ ? triple_.damSurvival() : NotAvailable;
}

double TripleReleaseCorrectedEstimates::designSurvivalVariance() const
{
    return oneBinPerRelease_ ? triple_.damSurvivalVariance() : NotAvailable;
}

double TripleReleaseCorrectedEstimates::virtualReleaseSurvival() const
{
    return oneBinPerRelease_ ? triple_.virtualReleaseSurvival() : NotAvailable;
}

double TripleReleaseCorrectedEstimates::virtualReleaseSurvivalVariance() const
{
    return oneBinPerRelease_ ? triple_.virtualReleaseSurvivalVariance() : NotAvailable;
}

} // namespace sorel
