/*
 * Divides tag-life factors out of products of CJS survivals and averages the results over the
 * releases. The constructor fixes the weights and the one-bin flag, while survivals and factors
 * are read through the two held references at each call, so both objects must outlive the
 * calculator. The per-release values feed the pooled cumulative ones, and the pooled survival of a
 * reach is a ratio of two weighted sums. The variances combine the uncertainty of the survivals
 * with that of the factors, treating the two as independent.
 */
#include "estimation/estimates/SingleReleaseCorrectedCalculator.h"

#include "estimation/estimates/SorelCjsEstimatesI.h"
#include "estimation/statistics/SingleReleaseStatisticsI.h"
#include "estimation/taglife/TagLifeCorrectionI.h"

#include <vector>

namespace sorel {

namespace {
constexpr double notAvailable = -1.0;
} // namespace

SingleReleaseCorrectedCalculator::SingleReleaseCorrectedCalculator(
    const SingleReleaseStatisticsI& statistics, const SorelCjsEstimatesI& cjs,
    const TagLifeCorrectionI& correction)
    : cjs_(cjs), correction_(correction)
{
    for (int r = 0; r < statistics.releaseCount(); ++r) {
        // Numbers released and factors are both read at index 0 within a release, so they stand
        // for the whole release only while it has no second bin. One release with more bins turns
        // off all pooled values.
        released_.append(statistics.released(r, 0));
        totalReleased_ += released_.last();
        if (statistics.binCount(r) > 1)
            oneBinPerRelease_ = false;
    }
}

double SingleReleaseCorrectedCalculator::survivalProduct(int release, int last) const
{
    double product = 1.0;
    for (int j = 1; j <= last; ++j)
        product *= cjs_.survival(release, j);
    return product;
}

double SingleReleaseCorrectedCalculator::factor(int release, int site) const
{
    return correction_.correction(release, 0, site);
}

double SingleReleaseCorrectedCalculator::cumulativeSurvival(int release, int reach) const
{
    // The survivals multiply up over the reaches but the factor does not: only the one at the last
    // site divides. Survivals 0.9 and 0.8 with a factor of 0.96 give 0.72 / 0.96 = 0.75.
    return survivalProduct(release, reach) / factor(release, reach);
}

double SingleReleaseCorrectedCalculator::cumulativeSurvivalVariance(int release, int reach) const
{
    const double x = survivalProduct(release, reach);
    double relative = 0.0;
    // Relative variance of the product: each reach adds its variance over its squared survival,
    // and each pair of reaches is visited once, hence the 2 on the covariances.
    for (int j = 1; j <= reach; ++j) {
        const double phiJ = cjs_.survival(release, j);
        relative += cjs_.survivalVariance(release, j) / (phiJ * phiJ);
        for (int l = j + 1; l <= reach; ++l)
            relative +=
                2.0 * cjs_.survivalCovariance(release, j, l) / (phiJ * cjs_.survival(release, l));
    }
    const double vx = x * x * relative;
    const double c = factor(release, reach);
    // First-order variance of 1 / c, whose derivative is -1 / c^2.
    const double l = correction_.correctionVariance(release, 0, reach) / (c * c * c * c);
    // Variance of the product of the independent x and 1 / c; the product of their variances is
    // subtracted because both variances are themselves estimates.
    return l * x * x + vx / (c * c) - l * vx;
}

double SingleReleaseCorrectedCalculator::pooledCumulativeSurvival(int reach) const
{
    if (!oneBinPerRelease_)
        return notAvailable;
    double sum = 0.0;
    // Releases of 100 and 300 with survivals 0.8 and 0.9 give (80 + 270) / 400 = 0.875.
    for (int r = 0; r < released_.size(); ++r)
        sum += released_[r] * cumulativeSurvival(r, reach);
    return sum / totalReleased_;
}

double SingleReleaseCorrectedCalculator::pooledCumulativeSurvivalVariance(int reach) const
{
    if (!oneBinPerRelease_)
        return notAvailable;
    double sum = 0.0;
    for (int r = 0; r < released_.size(); ++r) {
        sum += released_[r] * released_[r] * cumulativeSurvivalVariance(r, reach);
        // Between releases only the factors covary. The derivative of x / c by c is -x / c^2, so
        // each cumulative survival is divided by its factor once more, and the two minus signs
        // cancel.
        for (int q = r + 1; q < released_.size(); ++q)
            sum += 2.0 * released_[r] * released_[q] *
                   correction_.correctionCovariance(r, 0, reach, q, 0, reach) *
                   cumulativeSurvival(r, reach) * cumulativeSurvival(q, reach) /
                   (factor(r, reach) * factor(q, reach));
    }
    return sum / (totalReleased_ * totalReleased_);
}

double SingleReleaseCorrectedCalculator::pooledSurvival(int reach) const
{
    if (!oneBinPerRelease_)
        return notAvailable;
    double u = 0.0;
    double d = 0.0;
    for (int r = 0; r < released_.size(); ++r) {
        const double x = survivalProduct(r, reach - 1);
        // Reach 1 starts at the release itself, where no tag failure has been divided out yet, so
        // the factor is 1.
        const double before = reach >= 2 ? factor(r, reach - 1) : 1.0;
        u += released_[r] * x * cjs_.survival(r, reach) / factor(r, reach);
        d += released_[r] * x / before;
    }
    // The sums are the weighted corrected survivals to the end and to the start of the reach. With
    // one release the weight and x cancel: survival 0.8 with factors 0.9 before and 0.75 after
    // gives 0.8 * 0.9 / 0.75 = 0.96.
    return u / d;
}

// The delta-method variance of U / D over each release's survivals up to the reach and its
// factors at the reach's two ends. Survivals of different releases, and survivals and factors,
// are independent; factors of different releases are not.
double SingleReleaseCorrectedCalculator::pooledSurvivalVariance(int reach) const
{
    if (!oneBinPerRelease_)
        return notAvailable;
    const int k = reach;
    const int n = released_.size();
    // All releases are gathered first, because every derivative below needs the complete sums u
    // and d.
    std::vector<double> x(n), a(n), c(n), phiK(n);
    double u = 0.0;
    double d = 0.0;
    for (int r = 0; r < n; ++r) {
        x[r] = survivalProduct(r, k - 1);
        a[r] = k >= 2 ? factor(r, k - 1) : 1.0;
        c[r] = factor(r, k);
        phiK[r] = cjs_.survival(r, k);
        u += released_[r] * x[r] * phiK[r] / c[r];
        d += released_[r] * x[r] / a[r];
    }
    const double p = u / d;
    // Derivatives by c(r, k) and c(r, k - 1).
    std::vector<double> byFactor(n), byFactorBefore(n, 0.0);
    double variance = 0.0;
    for (int r = 0; r < n; ++r) {
        const double weight = released_[r] * x[r];
        // The factor at the end of the reach divides only u, so raising it lowers the ratio. The
        // factor at the start divides only d, so its derivative is positive, and it stays 0 for
        // reach 1.
        byFactor[r] = -(phiK[r] * weight / (c[r] * c[r])) / d;
        if (k >= 2)
            byFactorBefore[r] = p * (weight / (a[r] * a[r])) / d;
        // Survivals j = 1 .. k, with k's own derivative last.
        std::vector<double> bySurvival(k + 1, 0.0);
        // A survival before reach k is part of x[r] and so enters both sums, which calls for the
        // quotient rule. Dividing by phiJ takes that survival back out of the product.
        for (int j = 1; j < k; ++j) {
            const double phiJ = cjs_.survival(r, j);
            bySurvival[j] =
                (weight * phiK[r] / (phiJ * c[r]) * d - weight / (phiJ * a[r]) * u) / (d * d);
        }
        // Survival k enters only u, so d acts as a constant.
        bySurvival[k] = weight / c[r] / d;
        for (int j = 1; j <= k; ++j) {
            variance += bySurvival[j] * bySurvival[j] * cjs_.survivalVariance(r, j);
            for (int l = j + 1; l <= k; ++l)
                variance += 2.0 * bySurvival[j] * bySurvival[l] * cjs_.survivalCovariance(r, j, l);
        }
        variance += byFactor[r] * byFactor[r] * correction_.correctionVariance(r, 0, k);
        if (k >= 2) {
            variance +=
                byFactorBefore[r] * byFactorBefore[r] * correction_.correctionVariance(r, 0, k - 1);
            variance += 2.0 * byFactor[r] * byFactorBefore[r] *
                        correction_.correctionCovariance(r, 0, k, r, 0, k - 1);
        }
    }
    for (int r = 0; r < n; ++r) {
        // Two releases can covary through four factor pairs: end with end, start with start, and
        // each one's end with the other's start. For reach 1 only the first pair exists.
        for (int q = r + 1; q < n; ++q) {
            variance += 2.0 * byFactor[r] * byFactor[q] *
                        correction_.correctionCovariance(r, 0, k, q, 0, k);
            if (k < 2)
                continue;
            variance += 2.0 * byFactorBefore[r] * byFactorBefore[q] *
                        correction_.correctionCovariance(r, 0, k - 1, q, 0, k - 1);
            variance += 2.0 * byFactor[r] * byFactorBefore[q] *
                        correction_.correctionCovariance(r, 0, k, q, 0, k - 1);
            variance += 2.0 * byFactorBefore[r] * byFactor[q] *
                        correction_.correctionCovariance(r, 0, k - 1, q, 0, k);
        }
    }
    return variance;
}

} // namespace sorel
