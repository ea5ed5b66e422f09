/*
 * Derives the dam survival and the V1 survival, with their variances, from the fitted first-reach
 * survivals that the base class supplies by row and reach. Row 0 stands for all of V1, whose rows
 * share parameters.
 */
#include "estimation/estimates/TripleReleaseModeledEstimates.h"

namespace sorel {

TripleReleaseModeledEstimates::TripleReleaseModeledEstimates(bool correctionComplete,
                                                             const ParameterMap& map,
                                                             const std::vector<double>& parameters,
                                                             double logLikelihood,
                                                             const zor::Matrix<double>* covariance)
    : ModeledEstimates(correctionComplete, map, parameters, logLikelihood, covariance)
{
}

int TripleReleaseModeledEstimates::lastReach(int release) const
{
    // With reachCount() 4, V1 ends at reach 3, R2 and R3 at 2.
    return release >= r2() ? reachCount() - 2 : reachCount() - 1;
}

double TripleReleaseModeledEstimates::designSurvival() const
{
    // Fewer than three rows leave no V1 row before R2.
    if (r2() < 1 || !isReach(r2(), 1))
        return NotAvailable;
    return survival(0, 1) * survival(r3(), 1) / survival(r2(), 1);
}

double TripleReleaseModeledEstimates::designSurvivalVariance() const
{
    if (r2() < 1 || !isReach(r2(), 1))
        return NotAvailable;
    if (varianceUnavailable())
        return 0.0;
    const double v = survival(0, 1);
    const double s2 = survival(r2(), 1);
    const double s3 = survival(r3(), 1);
    const double o = v * s3 / s2;
    // Here a, b and c are squared relative errors, variance over squared estimate.
    const double a = survivalVariance(r2(), 1) / (s2 * s2);
    const double b = survivalVariance(0, 1) / (v * v);
    const double c = survivalVariance(r3(), 1) / (s3 * s3);
    if (hasCommonParameters()) {
        // Pairs with the divisor s2 enter negatively: a shared error in numerator and divisor
        // partly cancels.
        const double covariances = survivalCovariance(0, 1, r3(), 1) / (v * s3) -
                                   survivalCovariance(0, 1, r2(), 1) / (v * s2) -
                                   survivalCovariance(r2(), 1, r3(), 1) / (s2 * s3);
        return o * o * (a + b + c + 2.0 * covariances);
    }
    // Equals o * o * (1 - (1 - a)(1 - b)(1 - c)); with all three 0.01 the bracket is 0.029701.
    return o * o * (a + b + c - a * b - b * c - a * c + a * b * c);
}

double TripleReleaseModeledEstimates::virtualReleaseSurvival() const
{
    return r2() >= 1 ? survival(0, 1) : NotAvailable;
}

double TripleReleaseModeledEstimates::virtualReleaseSurvivalVariance() const
{
    return r2() >= 1 ? survivalVariance(0, 1) : NotAvailable;
}

} // namespace sorel
