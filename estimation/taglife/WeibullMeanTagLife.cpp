/*
 * Computes the mean of a fitted Weibull curve and its standard error, carrying the fit's variances
 * and covariances through the derivatives of the mean.
 */
#include "estimation/taglife/WeibullMeanTagLife.h"

#include "estimation/taglife/WeibullFit.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/SpecialFunctions.h"

#include <boost/math/special_functions/digamma.hpp>

#include <cmath>
#include <exception>

namespace sorel {

double checkedDigamma(double x)
{
    try {
        return boost::math::digamma(x);
    } catch (const std::exception& error) {
        throw NR3::NRError(NR3::NRError::keepText(error.what()), 1);
    }
}

WeibullMeanTagLife weibullMeanTagLife(const WeibullFit& fit)
{
    const double a = fit.shape;
    const double b = fit.scale;
    const double x = 1.0 + 1.0 / a;
    const double gamma = std::exp(gammln(x));
    const double psi = checkedDigamma(x);
    // Derivative of the mean by the shape.
    const double d = -b * gamma * psi / (a * a);
    // The fit must have its covariance step behind it: a -1 left for an uncomputed variance would
    // enter the sum as a number.
    const double variance = d * d * fit.shapeVariance + gamma * gamma * fit.scaleVariance +
                            fit.displacementVariance + 2.0 * d * gamma * fit.shapeScaleCovariance +
                            2.0 * d * fit.shapeDisplacementCovariance +
                            2.0 * gamma * fit.scaleDisplacementCovariance;
    return {b * gamma + fit.displacement, std::sqrt(variance)};
}

} // namespace sorel
