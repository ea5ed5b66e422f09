#pragma once

#include <vector>

namespace NR3 {

// Unweighted least-squares straight line y = a + b x. Keeps references to its data, which
// must outlive the fit. Vectors of different lengths are fitted over their common length.
struct LineFit {
    int n;
    double a;      // intercept
    double b;      // slope
    double siga;   // standard error of a
    double sigb;   // standard error of b
    double chi2;   // sum of squared residuals
    double sigdat; // residual standard deviation; 0 for two points or fewer
    const std::vector<double>& x;
    const std::vector<double>& y;

    LineFit(const std::vector<double>& x, const std::vector<double>& y);
};

} // namespace NR3
