#pragma once

#include "estimation/estimates/CorrectedClosedFormEstimates.h"
#include "estimation/estimates/PairedReleaseCorrectedCalculator.h"

namespace sorel {

class PairedReleaseStatistics;

// Corrected closed-form estimates of the paired-release design (release 0 is R1, release 1
// R2), with the corrected paired survival as the design survival.
class PairedReleaseCorrectedEstimates : public CorrectedClosedFormEstimates {
public:
    // Neither is owned; the correction must outlive the estimates.
    PairedReleaseCorrectedEstimates(const PairedReleaseStatistics& statistics,
                                    const TagLifeCorrectionI& correction);

    double designSurvival() const override;
    double designSurvivalVariance() const override;

private:
    PairedReleaseCorrectedCalculator paired_;
};

} // namespace sorel
