#pragma once

#include "estimation/estimates/EstimatesI.h"

namespace sorel {

// Base of the estimate sets: the releases and reaches they cover, and "not available" answers
// for what a set does not compute.
class Estimates : public EstimatesI {
public:
    int releaseCount() const { return releaseCount_; }
    // Occasions of the records: reaches are 1 .. reachCount - 1.
    int reachCount() const { return reachCount_; }
    // No covariance matrix stands behind the variances (modeled estimates only).
    bool varianceUnavailable() const { return varianceUnavailable_; }

    double survivalCovariance(int release1, int reach1, int release2, int reach2) const override;
    double virtualReleaseSurvival() const override;
    double virtualReleaseSurvivalVariance() const override;
    double pooledSurvival(int reach) const override;
    double pooledSurvivalVariance(int reach) const override;
    int parameterCount() const override;
    double logLikelihood() const override;
    double binCumulativeSurvival(int release, int bin, int reach) const override;
    double cumulativeSurvival(int release, int reach) const override;
    double binCumulativeSurvivalVariance(int release, int bin, int reach) const override;
    double cumulativeSurvivalVariance(int release, int reach) const override;
    double pooledCumulativeSurvival(int reach) const override;
    double pooledCumulativeSurvivalVariance(int reach) const override;
    double binSurvivalCovariance(int release1, int bin1, int reach1, int release2, int bin2,
                                 int reach2) const override;

protected:
    Estimates() = default;

    static constexpr double NotAvailable = -1.0;

    int releaseCount_ = 0;
    int reachCount_ = 0;
    bool varianceUnavailable_ = false;
};

} // namespace sorel
