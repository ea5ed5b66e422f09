#pragma once

#include "estimation/estimates/CorrectedClosedFormEstimates.h"
#include "estimation/estimates/TripleReleaseCorrectedCalculator.h"

namespace sorel {

class TripleReleaseStatistics;

// Corrected closed-form estimates of the triple design (the V1 releases, then R2 and R3), with
// the corrected V1 survival and dam survival, available only when every V1 release, R2 and R3
// has exactly one bin.
class TripleReleaseCorrectedEstimates : public CorrectedClosedFormEstimates {
public:
    // Neither is owned; the correction must outlive the estimates.
    TripleReleaseCorrectedEstimates(const TripleReleaseStatistics& statistics,
                                    const TagLifeCorrectionI& correction);

    double designSurvival() const override;
    double designSurvivalVariance() const override;
    double virtualReleaseSurvival() const override;
    double virtualReleaseSurvivalVariance() const override;

private:
    bool oneBinPerRelease_;
    TripleReleaseCorrectedCalculator triple_;
};

} // namespace sorel
