#pragma once

#include "estimation/estimates/CorrectedClosedFormEstimates.h"
#include "estimation/estimates/SingleReleaseCorrectedCalculator.h"

namespace sorel {

class SingleReleaseStatistics;

// Corrected closed-form estimates of the single-release design, with each release's
// cumulative survival and the pooled survival and cumulative survival of all releases (the
// pooled values only when no release has more than one bin).
class SingleReleaseCorrectedEstimates : public CorrectedClosedFormEstimates {
public:
    // Neither is owned; the correction must outlive the estimates.
    SingleReleaseCorrectedEstimates(const SingleReleaseStatistics& statistics,
                                    const TagLifeCorrectionI& correction);

    double pooledSurvival(int reach) const override;
    double pooledSurvivalVariance(int reach) const override;
    double cumulativeSurvival(int release, int reach) const override;
    double cumulativeSurvivalVariance(int release, int reach) const override;
    double pooledCumulativeSurvival(int reach) const override;
    double pooledCumulativeSurvivalVariance(int reach) const override;

private:
    SingleReleaseCorrectedCalculator aggregates_;
};

} // namespace sorel
