#pragma once

// Normal distribution with mean mu and standard deviation sig.
struct Normaldist {
    double mu;
    double sig;

    // Throws NR3::NRError "bad sig in Normaldist" when sig <= 0.
    Normaldist(double mu, double sig);

    // Cumulative probability P(X <= x).
    double cdf(double x) const;
};
