/*
 * Computes the ratio of two tag-corrected first-reach survivals, R1 over R2, and its variance.
 * Both methods read the CJS table and the correction afresh, taking the factors from bin 0. R2's
 * survival and both factors must be nonzero, and the variance also divides by R1's survival.
 */
#include "estimation/estimates/PairedReleaseCorrectedCalculator.h"

#include "estimation/estimates/SorelCjsEstimatesI.h"
#include "estimation/taglife/TagLifeCorrectionI.h"

namespace sorel {

namespace {
constexpr int r1 = 0;
constexpr int r2 = 1;
} // namespace

PairedReleaseCorrectedCalculator::PairedReleaseCorrectedCalculator(
    const SorelCjsEstimatesI& cjs, const TagLifeCorrectionI& correction)
    : cjs_(cjs), correction_(correction)
{
}

double PairedReleaseCorrectedCalculator::survival() const
{
    // Survivals 0.72 and 0.855 with factors 0.90 and 0.95 give 0.80 / 0.90, about 0.889.
    return (cjs_.survival(r1, 1) / correction_.correction(r1, 0, 1)) /
           (cjs_.survival(r2, 1) / correction_.correction(r2, 0, 1));
}

// X = phi(R1) / phi(R2) and Y = c(R2) / c(R1), each as a ratio, then their product.
double PairedReleaseCorrectedCalculator::survivalVariance() const
{
    const double phi1 = cjs_.survival(r1, 1);
    const double phi2 = cjs_.survival(r2, 1);
    const double v1 = cjs_.survivalVariance(r1, 1);
    const double v2 = cjs_.survivalVariance(r2, 1);
    const double c1 = correction_.correction(r1, 0, 1);
    const double c2 = correction_.correction(r2, 0, 1);
    const double x = phi1 / phi2;
    const double y = c2 / c1;
    // The two survivals are treated as independent, so no covariance enters.
    const double vx =
        x * x * (v2 / (phi2 * phi2) + v1 / (phi1 * phi1) - v1 * v2 / (phi1 * phi1 * phi2 * phi2));
    // The factors may be correlated; a positive covariance lowers the variance of their ratio.
    const double vy = y * y *
                      (correction_.correctionVariance(r1, 0, 1) / (c1 * c1) +
                       correction_.correctionVariance(r2, 0, 1) / (c2 * c2) -
                       2.0 * correction_.correctionCovariance(r1, 0, 1, r2, 0, 1) / (c1 * c2));
    return y * y * vx + x * x * vy - vx * vy;
}

} // namespace sorel
