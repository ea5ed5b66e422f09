/*
 * Forms the ratio of the two releases' fitted first-reach survivals, with a variance drawn from
 * the fit. Both methods check first that R2 has reach 1, so NotAvailable takes precedence over any
 * other result.
 */
#include "estimation/estimates/PairedReleaseModeledEstimates.h"

namespace sorel {

namespace {
constexpr int R1 = 0;
constexpr int R2 = 1;
} // namespace

PairedReleaseModeledEstimates::PairedReleaseModeledEstimates(bool correctionComplete,
                                                             const ParameterMap& map,
                                                             const std::vector<double>& parameters,
                                                             double logLikelihood,
                                                             const zor::Matrix<double>* covariance)
    : ModeledEstimates(correctionComplete, map, parameters, logLikelihood, covariance)
{
}

double PairedReleaseModeledEstimates::designSurvival() const
{
    if (!isReach(R2, 1))
        return NotAvailable;
    // Survivals of 0.72 for R1 and 0.9 for R2 give 0.8.
    return survival(R1, 1) / survival(R2, 1);
}

double PairedReleaseModeledEstimates::designSurvivalVariance() const
{
    if (!isReach(R2, 1))
        return NotAvailable;
    // A missing covariance gives 0.0, but only once the reach is known to exist.
    if (varianceUnavailable())
        return 0.0;
    const double s0 = survival(R1, 1);
    const double s1 = survival(R2, 1);
    const double v0 = survivalVariance(R1, 1);
    const double v1 = survivalVariance(R2, 1);
    const double d = s0 / s1;
    // Without common parameters the product of the two relative variances is subtracted in place
    // of the covariance term. With d = 0.8 and relative variances of 0.001 each, that gives 0.64 *
    // (0.002 - 0.000001) = 0.00127936.
    const double x = hasCommonParameters() ? 2.0 * survivalCovariance(R1, 1, R2, 1) / (s0 * s1)
                                           : v0 * v1 / (s0 * s0 * s1 * s1);
    return d * d * (v0 / (s0 * s0) + v1 / (s1 * s1) - x);
}

} // namespace sorel
