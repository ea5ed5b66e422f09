/*
 * Derives cumulative and pooled survivals from the fitted survival of each reach. A pooled value
 * is no average here: when the releases share their survival parameters, release 0 speaks for all
 * of them, and otherwise the result is NotAvailable. The cumulative methods check the reach
 * themselves, so the pooled ones that call them inherit that check.
 */
#include "estimation/estimates/SingleReleaseModeledEstimates.h"

#include "estimation/likelihood/ParameterMap.h"

namespace sorel {

SingleReleaseModeledEstimates::SingleReleaseModeledEstimates(bool correctionComplete,
                                                             const ParameterMap& map,
                                                             const std::vector<double>& parameters,
                                                             double logLikelihood,
                                                             const zor::Matrix<double>* covariance)
    : ModeledEstimates(correctionComplete, map, parameters, logLikelihood, covariance)
{
}

bool SingleReleaseModeledEstimates::survivalEquated() const
{
    const ParameterMap& map = parameterMap();
    if (reachCount() <= 1 || releaseCount() <= 1)
        return true;
    // Equality is judged by parameter index, not by fitted value, so two separate parameters that
    // happen to agree still count as different. With 3 reaches and 2 releases, release 1 is
    // compared with release 0 in reaches 1 and 2.
    for (int j = 1; j < reachCount(); ++j)
        for (int g = 1; g < releaseCount(); ++g)
            if (map.survivalIndex(g, j) != map.survivalIndex(0, j))
                return false;
    return true;
}

double SingleReleaseModeledEstimates::pooledSurvival(int reach) const
{
    return survivalEquated() ? survival(0, reach) : NotAvailable;
}

double SingleReleaseModeledEstimates::pooledSurvivalVariance(int reach) const
{
    return survivalEquated() ? survivalVariance(0, reach) : NotAvailable;
}

double SingleReleaseModeledEstimates::cumulativeSurvival(int release, int reach) const
{
    // Checked before multiplying, so that a NotAvailable survival cannot slip into the product.
    if (!isReach(release, reach))
        return NotAvailable;
    double product = 1.0;
    for (int i = 1; i <= reach; ++i)
        product *= survival(release, i);
    return product;
}

double SingleReleaseModeledEstimates::cumulativeSurvivalVariance(int release, int reach) const
{
    if (!isReach(release, reach))
        return NotAvailable;
    // Without a covariance there is nothing to propagate, even through a survival of 0.
    if (varianceUnavailable())
        return 0.0;
    double relative = 0.0;
    // Sums the relative variances and, once per pair of reaches, twice the relative covariance.
    // Survivals 0.9 and 0.8 with relative variances of 0.001 each and no covariance give 0.002,
    // and 0.72 * 0.72 * 0.002 = 0.0010368.
    for (int i = 1; i <= reach; ++i) {
        const double si = survival(release, i);
        relative += survivalVarianceOf(release, i) / (si * si);
        for (int k = i + 1; k <= reach; ++k)
            relative +=
                2.0 * survivalCovariance(release, i, release, k) / (si * survival(release, k));
    }
    const double product = cumulativeSurvival(release, reach);
    return product * product * relative;
}

double SingleReleaseModeledEstimates::pooledCumulativeSurvival(int reach) const
{
    return survivalEquated() ? cumulativeSurvival(0, reach) : NotAvailable;
}

double SingleReleaseModeledEstimates::pooledCumulativeSurvivalVariance(int reach) const
{
    return survivalEquated() ? cumulativeSurvivalVariance(0, reach) : NotAvailable;
}

} // namespace sorel
