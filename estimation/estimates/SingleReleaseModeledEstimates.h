#pragma once

#include "estimation/estimates/ModeledEstimates.h"

namespace sorel {

// Modeled estimates of the single-release design, with the cumulative survival of each release
// and, when the survival parameters are equated across the releases, the pooled survival.
class SingleReleaseModeledEstimates : public ModeledEstimates {
public:
    SingleReleaseModeledEstimates(bool correctionComplete, const ParameterMap& map,
                                  const std::vector<double>& parameters, double logLikelihood,
                                  const zor::Matrix<double>* covariance);

    // Every release has the same survival parameter in each reach (always so for one release).
    bool survivalEquated() const override;
    double pooledSurvival(int reach) const override;
    double pooledSurvivalVariance(int reach) const override;
    // Product of the survivals of reaches 1 .. reach, with its delta-method variance.
    double cumulativeSurvival(int release, int reach) const override;
    double cumulativeSurvivalVariance(int release, int reach) const override;
    double pooledCumulativeSurvival(int reach) const override;
    double pooledCumulativeSurvivalVariance(int reach) const override;
};

} // namespace sorel
