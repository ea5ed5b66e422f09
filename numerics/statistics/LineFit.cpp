/*
 * Fits a straight line in the constructor: one pass for the means, one for the slope, one for the
 * residuals that scale the standard errors.
 */
#include "numerics/statistics/LineFit.h"

#include <algorithm>
#include <cmath>

namespace NR3 {

LineFit::LineFit(const std::vector<double>& x, const std::vector<double>& y)
    : n(static_cast<int>(std::min(x.size(), y.size()))), a(0.0), b(0.0), siga(0.0), sigb(0.0),
      chi2(0.0), sigdat(0.0), x(x), y(y)
{
    double sx = 0.0;
    double sy = 0.0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double ss = n;
    const double sxoss = sx / ss;
    double st2 = 0.0;
    for (int i = 0; i < n; ++i) {
        // Centring x lets the slope be computed without the intercept. If all x are equal, st2 is
        // 0 and the results are not finite.
        const double t = x[i] - sxoss;
        st2 += t * t;
        b += t * y[i];
    }
    b /= st2;
    a = (sy - sx * b) / ss;
    siga = std::sqrt((1.0 + sx * sx / (ss * st2)) / ss);
    sigb = std::sqrt(1.0 / st2);
    for (int i = 0; i < n; ++i) {
        const double residual = y[i] - a - b * x[i];
        chi2 += residual * residual;
    }
    if (n > 2)
        sigdat = std::sqrt(chi2 / (n - 2));
    // Up to here the errors assume unit scatter in y.
    siga *= sigdat;
    sigb *= sigdat;
}

} // namespace NR3
