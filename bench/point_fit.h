#pragma once
// The point fit of a likelihood from its start values, as the data manager sets it up: the
// parameters it starts from and receives, the covariance it writes and the estimator, ready to
// run.
#include "estimation/jobs/SorelEstimator.h"
#include "estimation/likelihood/SorelLikelihood.h"
#include "numerics/statistics/Matrix.h"

#include <vector>

namespace bench {

struct PointFit {
    explicit PointFit(sorel::SorelLikelihood& likelihood)
        : parameters(static_cast<size_t>(likelihood.parameterCount()), 0.0),
          covariance(likelihood.parameterCount(), likelihood.parameterCount(), 0.0)
    {
        likelihood.startValues(parameters);
        estimator.setFit(&likelihood, &parameters, &covariance);
    }
    PointFit(const PointFit&) = delete;
    PointFit& operator=(const PointFit&) = delete;

    std::vector<double> parameters;
    zor::Matrix<double> covariance;
    sorel::SorelEstimator estimator{nullptr};
};

} // namespace bench
