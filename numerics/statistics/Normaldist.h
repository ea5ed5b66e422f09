#pragma once

#include "numerics/statistics/SpecialFunctions.h"

// Normal distribution with mean mu and standard deviation sig.
struct Normaldist {
    double mu;
    double sig;

    // Throws NR3::NRError "bad sig in Normaldist" when sig <= 0.
    Normaldist(double mu, double sig);

    // Cumulative probability P(X <= x).
    double cdf(double x) const;
    // cdf at count (1 to ErfcLanes) values at once, the same values bit for bit.
    void cdfLanes(const double* x, double* p, int count) const;
};
