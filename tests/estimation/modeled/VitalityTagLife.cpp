/*
 * Finds by bisection the time at which a four-parameter survival curve falls to a given level.
 */
#include "VitalityTagLife.h"

#include <cmath>

namespace {

double vitalitySurvival(double t)
{
    const double r = 0.0263, s = 0.0441, k = 0.0086, u = 0.0381;
    const auto phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    const double d = std::sqrt(s * s * t + u * u);
    const double a = phi(-(1.0 - r * t) / d);
    const double b = phi(-(1.0 + r * t + 2.0 * u * u * r / (s * s)) / d);
    const double h = 2.0 * u * u * r * r / (s * s * s * s) + 2.0 * r / (s * s);
    return std::exp(-k * t) * (1.0 - (std::exp(h) * b + a));
}

} // namespace

double vitalityTagLife(double p)
{
    double low = 0.0, high = 1000.0;
    // Sixty halvings shrink 1000 to below 1e-15. The lower end moves up while survival is still
    // above 1 - p, so the curve must fall with time; results stay within 0 to 1000.
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (low + high);
        (vitalitySurvival(mid) > 1.0 - p ? low : high) = mid;
    }
    return 0.5 * (low + high);
}
