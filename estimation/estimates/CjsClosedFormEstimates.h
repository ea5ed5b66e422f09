#pragma once

#include "estimation/estimates/ClosedFormEstimates.h"

namespace sorel {

class SorelStatistics;

// The uncorrected closed-form CJS estimates: survival and cumulative survival read from the
// records as they stand. Estimates of different releases (or bins) are independent.
class CjsClosedFormEstimates : public ClosedFormEstimates {
public:
    double survival(int release, int reach) const override;
    double survivalVariance(int release, int reach) const override;
    double survivalCovariance(int release1, int reach1, int release2, int reach2) const override;
    bool correctionComplete() const override;
    double designSurvival() const override;
    double designSurvivalVariance() const override;
    double binSurvival(int release, int bin, int reach) const override;
    double binSurvivalVariance(int release, int bin, int reach) const override;
    double binCumulativeSurvival(int release, int bin, int reach) const override;
    double cumulativeSurvival(int release, int reach) const override;
    double binCumulativeSurvivalVariance(int release, int bin, int reach) const override;
    double cumulativeSurvivalVariance(int release, int reach) const override;
    double binSurvivalCovariance(int release1, int bin1, int reach1, int release2, int bin2,
                                 int reach2) const override;

protected:
    // reachCount: the occasions of the design's first bin of its first release (that release's
    // own when it has no bin; 0 when there is no release).
    CjsClosedFormEstimates(std::unique_ptr<SorelCjsEstimatesI> cjs, int releaseCount,
                           const SorelStatistics* firstBin, const SorelStatistics* firstRelease);
};

} // namespace sorel
