#pragma once

#include "estimation/estimates/ClosedFormEstimates.h"
#include "estimation/estimates/CorrectedSurvivalCalculator.h"

#include <memory>

namespace sorel {

class TagLifeCorrectionI;

// Closed-form estimates corrected for tag failure: survival of each reach is the CJS survival
// divided by the ratio of the tag-life correction factors at the reach's two ends; capture,
// lambda and everything else stay the closed-form values. Computed at each call from the
// records and the correction, so that while a variance bootstrap replaces the correction's
// factors the estimates follow them. Must be deleted before the correction.
class CorrectedClosedFormEstimates : public ClosedFormEstimates {
public:
    double survival(int release, int reach) const override;
    double survivalVariance(int release, int reach) const override;
    bool correctionComplete() const override;
    double designSurvival() const override;
    double designSurvivalVariance() const override;
    double binSurvival(int release, int bin, int reach) const override;
    double binSurvivalVariance(int release, int bin, int reach) const override;

    const TagLifeCorrectionI& correction() const { return correction_; }

protected:
    // reachCount: the occasions of the first release's statistics.
    CorrectedClosedFormEstimates(std::unique_ptr<SorelCjsEstimatesI> cjs,
                                 const TagLifeCorrectionI& correction, int releaseCount,
                                 int reachCount);

private:
    const TagLifeCorrectionI& correction_;
    CorrectedSurvivalCalculator calculator_;
};

} // namespace sorel
