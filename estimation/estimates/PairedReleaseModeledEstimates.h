#pragma once

#include "estimation/estimates/ModeledEstimates.h"

namespace sorel {

// Modeled estimates of the paired-release design (row 0 R1, row 1 R2), whose design survival is
// the paired survival s(R1, 1) / s(R2, 1).
class PairedReleaseModeledEstimates : public ModeledEstimates {
public:
    PairedReleaseModeledEstimates(bool correctionComplete, const ParameterMap& map,
                                  const std::vector<double>& parameters, double logLikelihood,
                                  const zor::Matrix<double>* covariance);

    double designSurvival() const override;
    // With shared parameters the two survivals are correlated through the fit and their
    // covariance enters; otherwise they count as independent.
    double designSurvivalVariance() const override;
};

} // namespace sorel
