/*
 * Routes survival queries to a calculator that combines the owned CJS table with a borrowed
 * tag-life correction, while capture and lambda stay with the base class. No result is stored, so
 * each query reads both sources again.
 */
#include "estimation/estimates/CorrectedClosedFormEstimates.h"

#include "estimation/taglife/TagLifeCorrectionI.h"

namespace sorel {

// The base takes the table first and the calculator then refers to it through this->cjs(). The
// parameter of the same name hides that method and is already empty by then. The table must not be
// null.
CorrectedClosedFormEstimates::CorrectedClosedFormEstimates(std::unique_ptr<SorelCjsEstimatesI> cjs,
                                                           const TagLifeCorrectionI& correction,
                                                           int releaseCount, int reachCount)
    : ClosedFormEstimates(std::move(cjs)), correction_(correction),
      calculator_(*this->cjs(), correction)
{
    releaseCount_ = releaseCount;
    reachCount_ = reachCount;
}

double CorrectedClosedFormEstimates::survival(int release, int reach) const
{
    // Bin 0 supplies the release's survival. With CJS survival 0.80 and factors 0.95 before and
    // 0.90 after the reach, the result is 0.80 * 0.95 / 0.90, about 0.844.
    return calculator_.survival(release, 0, reach);
}

double CorrectedClosedFormEstimates::survivalVariance(int release, int reach) const
{
    return calculator_.survivalVariance(release, 0, reach);
}

bool CorrectedClosedFormEstimates::correctionComplete() const
{
    return correction_.isComplete();
}

double CorrectedClosedFormEstimates::designSurvival() const
{
    return NotAvailable;
}

double CorrectedClosedFormEstimates::designSurvivalVariance() const
{
    return NotAvailable;
}

double CorrectedClosedFormEstimates::binSurvival(int release, int bin, int reach) const
{
    return calculator_.survival(release, bin, reach);
}

double CorrectedClosedFormEstimates::binSurvivalVariance(int release, int bin, int reach) const
{
    return calculator_.survivalVariance(release, bin, reach);
}

} // namespace sorel
