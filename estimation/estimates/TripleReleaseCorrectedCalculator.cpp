/*
 * Computes the corrected first-reach survival of the V1 releases, averaged by the numbers
 * released, and multiplies it by the corrected survival ratio of R3 to R2 to get the dam survival.
 * Both survivals and variances use only reach 1 and the factor at site 1. The weights are copied
 * at construction, while survivals and factors are read through held references at each call, so
 * their owners must outlive the calculator.
 */
#include "estimation/estimates/TripleReleaseCorrectedCalculator.h"

#include "estimation/estimates/SorelCjsEstimatesI.h"
#include "estimation/statistics/TripleReleaseStatisticsI.h"
#include "estimation/taglife/TagLifeCorrectionI.h"

#include <vector>

namespace sorel {

TripleReleaseCorrectedCalculator::TripleReleaseCorrectedCalculator(
    const TripleReleaseStatisticsI& statistics, const SorelCjsEstimatesI& cjs,
    const TagLifeCorrectionI& correction)
    : cjs_(cjs), correction_(correction)
{
    // Only the V1 releases carry weights. R2 and R3 stay out of released_, so its size is also the
    // index of R2.
    for (int r = 0; r < statistics.releaseCount(); ++r) {
        released_.append(statistics.released(r, 0));
        totalReleased_ += released_.last();
    }
}

double TripleReleaseCorrectedCalculator::factor(int release) const
{
    return correction_.correction(release, 0, 1);
}

double TripleReleaseCorrectedCalculator::weightedSum() const
{
    double sum = 0.0;
    for (int r = 0; r < released_.size(); ++r)
        sum += released_[r] * cjs_.survival(r, 1) / factor(r);
    return sum;
}

double TripleReleaseCorrectedCalculator::virtualReleaseSurvival() const
{
    return weightedSum() / totalReleased_;
}

double TripleReleaseCorrectedCalculator::virtualReleaseSurvivalVariance() const
{
    double sum = 0.0;
    for (int r = 0; r < released_.size(); ++r) {
        const double phi = cjs_.survival(r, 1);
        const double v = cjs_.survivalVariance(r, 1);
        const double c = factor(r);
        const double vc = correction_.correctionVariance(r, 0, 1);
        // Variance of phi times 1 / c for one release: vc / c^4 is the first-order variance of 1 /
        // c, and the last term subtracts the product of the two variances.
        const double w = v / (c * c) + phi * phi * vc / (c * c * c * c) - v * vc / (c * c * c * c);
        sum += released_[r] * released_[r] * w;
        // Releases covary only through their factors. Each pair is visited once, so its term is
        // doubled.
        for (int q = r + 1; q < released_.size(); ++q) {
            const double cq = factor(q);
            sum += 2.0 * released_[r] * released_[q] *
                   correction_.correctionCovariance(r, 0, 1, q, 0, 1) * phi * cjs_.survival(q, 1) /
                   (c * c * cq * cq);
        }
    }
    return sum / (totalReleased_ * totalReleased_);
}

double TripleReleaseCorrectedCalculator::damSurvival() const
{
    // With 3 V1 releases at indexes 0 to 2, R2 is 3 and R3 is 4.
    const int r2 = released_.size();
    const int r3 = r2 + 1;
    // A V1 survival of 0.88 with corrected survivals of 0.9 for R3 and 0.96 for R2 gives 0.88 *
    // 0.9 / 0.96 = 0.825.
    return virtualReleaseSurvival() * (cjs_.survival(r3, 1) / factor(r3)) /
           (cjs_.survival(r2, 1) / factor(r2));
}

// Y = (c(R2) / c(R3)) A, A = the weighted sum, by the delta method over the V1 survivals and
// every factor (with all factor covariances); M = phi(R3) / phi(R2); then the product Y M / N.
double TripleReleaseCorrectedCalculator::damSurvivalVariance() const
{
    const int v = released_.size();
    const int r2 = v;
    const int r3 = v + 1;
    const double c2 = factor(r2);
    const double c3 = factor(r3);
    const double a = weightedSum();
    // The factors of R2 and R3 go into y rather than m, because they may covary with the V1
    // factors inside a. That leaves m with CJS survivals alone, independent of y.
    const double y = c2 / c3 * a;

    // The factor inputs by release index: the V1 releases, then R2 and R3.
    std::vector<double> byFactor(v + 2);
    double vy = 0.0;
    for (int r = 0; r < v; ++r) {
        const double phi = cjs_.survival(r, 1);
        const double c = factor(r);
        const double byPhi = released_[r] * c2 / (c * c3);
        vy += byPhi * byPhi * cjs_.survivalVariance(r, 1);
        byFactor[r] = -phi * released_[r] * c2 / (c * c * c3);
    }
    // The factor of R2 multiplies y, so its derivative is positive; the factor of R3 divides it,
    // so its derivative is negative.
    byFactor[r2] = a / c3;
    byFactor[r3] = -c2 * a / (c3 * c3);
    // Runs over R2 and R3 as well as V1, so every pair of factors contributes its covariance once,
    // doubled.
    for (int f = 0; f < v + 2; ++f) {
        vy += byFactor[f] * byFactor[f] * correction_.correctionVariance(f, 0, 1);
        for (int g = f + 1; g < v + 2; ++g)
            vy += 2.0 * byFactor[f] * byFactor[g] *
                  correction_.correctionCovariance(f, 0, 1, g, 0, 1);
    }

    const double phi2 = cjs_.survival(r2, 1);
    const double phi3 = cjs_.survival(r3, 1);
    const double v2 = cjs_.survivalVariance(r2, 1);
    const double v3 = cjs_.survivalVariance(r3, 1);
    const double m = phi3 / phi2;
    const double phi2Squared = phi2 * phi2;
    // Variance of the ratio of two independent survivals, seen as phi3 times 1 / phi2, again with
    // the product of the two variances subtracted.
    const double vm = phi3 * phi3 * v2 / (phi2Squared * phi2Squared) + v3 / phi2Squared -
                      v3 * v2 / (phi2Squared * phi2Squared);
    // Product variance of the independent y and m. The weighted sum was never divided by the total
    // released, so its square divides here.
    return (m * m * vy + vm * y * y - vm * vy) / (totalReleased_ * totalReleased_);
}

} // namespace sorel
