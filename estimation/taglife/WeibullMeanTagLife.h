#pragma once

namespace sorel {

struct WeibullFit;

struct WeibullMeanTagLife {
    double mean;
    double standardError;
};

// The mean b G + g of a Weibull curve, G = Gamma(1 + 1/a), and its delta-method standard
// error from the fit's variances and covariances. Throws NR3::NRError for a shape at which the
// gamma or digamma function fails.
WeibullMeanTagLife weibullMeanTagLife(const WeibullFit& fit);

// Boost.Math's digamma with its errors (pole, overflow) thrown as NR3::NRError carrying
// Boost's message.
double checkedDigamma(double x);

} // namespace sorel
