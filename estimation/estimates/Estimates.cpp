/*
 * Supplies fallback answers for the optional queries of an estimate set, so that a derived set
 * overrides just what it computes. Most fallbacks are -1.0, but the virtual release, the parameter
 * count and the log-likelihood have neutral values that a caller can't tell from computed ones.
 */
#include "estimation/estimates/Estimates.h"

namespace sorel {

double Estimates::survivalCovariance(int, int, int, int) const
{
    return NotAvailable;
}

// Without a virtual release every fish counts as having passed it.
double Estimates::virtualReleaseSurvival() const
{
    return 1.0;
}

double Estimates::virtualReleaseSurvivalVariance() const
{
    // Goes with the constant survival of 1.0: a fixed value adds no variance.
    return 0.0;
}

double Estimates::pooledSurvival(int) const
{
    return NotAvailable;
}

double Estimates::pooledSurvivalVariance(int) const
{
    return NotAvailable;
}

int Estimates::parameterCount() const
{
    return 0;
}

double Estimates::logLikelihood() const
{
    // Not -1.0, since that is a possible log-likelihood.
    return 0.0;
}

double Estimates::binCumulativeSurvival(int, int, int) const
{
    return NotAvailable;
}

double Estimates::cumulativeSurvival(int, int) const
{
    return NotAvailable;
}

double Estimates::binCumulativeSurvivalVariance(int, int, int) const
{
    return NotAvailable;
}

double Estimates::cumulativeSurvivalVariance(int, int) const
{
    return NotAvailable;
}

double Estimates::pooledCumulativeSurvival(int) const
{
    return NotAvailable;
}

double Estimates::pooledCumulativeSurvivalVariance(int) const
{
    return NotAvailable;
}

double Estimates::binSurvivalCovariance(int, int, int, int, int, int) const
{
    return NotAvailable;
}

} // namespace sorel
