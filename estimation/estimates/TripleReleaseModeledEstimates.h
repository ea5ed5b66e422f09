#pragma once

#include "estimation/estimates/ModeledEstimates.h"

namespace sorel {

// Modeled estimates of the triple design: rows 0 .. V-1 are the releases pooled into the virtual
// release V1 (which share their parameters), row V is R2 and row V+1 is R3, whose reaches end one
// before V1's. The design survival is the dam survival s(V1, 1) x s(R3, 1) / s(R2, 1).
class TripleReleaseModeledEstimates : public ModeledEstimates {
public:
    TripleReleaseModeledEstimates(bool correctionComplete, const ParameterMap& map,
                                  const std::vector<double>& parameters, double logLikelihood,
                                  const zor::Matrix<double>* covariance);

    double designSurvival() const override;
    // With shared parameters the covariances of the three survivals enter; otherwise they
    // count as independent.
    double designSurvivalVariance() const override;
    // Survival of V1's first reach.
    double virtualReleaseSurvival() const override;
    double virtualReleaseSurvivalVariance() const override;
    // R2 and R3 end one reach before V1.
    int lastReach(int release) const override;

private:
    int r2() const { return releaseCount() - 2; }
    int r3() const { return releaseCount() - 1; }
};

} // namespace sorel
