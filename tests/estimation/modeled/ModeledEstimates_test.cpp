/*
 * Checks how the estimates objects of the single, paired and triple release designs turn a
 * parameter map, a parameter vector and an optional covariance matrix into survival, capture,
 * lambda and design values with their variances. The map decides which parameter stands behind a
 * row and reach, so the tests note a numbering and choose values whose results can be worked out
 * by hand. Rows count from 0 and reaches from 1. A result of -1 means not available, whereas 0 is
 * the variance expected when no covariance matrix was given.
 */
#include "estimation/estimates/PairedReleaseModeledEstimates.h"
#include "estimation/estimates/SingleReleaseModeledEstimates.h"
#include "estimation/estimates/TripleReleaseModeledEstimates.h"
#include "estimation/likelihood/PairedReleaseParameterMap.h"
#include "estimation/likelihood/SingleReleaseParameterMap.h"
#include "estimation/likelihood/TripleReleaseParameterMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

using namespace sorel;

namespace {

// Expected variances: tests/data/estimation/modeled/modeled_estimates_reference.py, in exact
// fractions, as the quadratic form of each estimate's gradient by the parameters with the
// covariance matrix (the design formulas only for independent paired and dam estimates).

// A symmetric n x n covariance: variance 0.01 (i + 1) on the diagonal, the given covariances
// elsewhere (0 otherwise).
zor::Matrix<double> covarianceMatrix(int n, std::initializer_list<std::array<double, 3>> cells)
{
    zor::Matrix<double> m(n, n, 0.0);
    // No two parameters share a variance, so an expected 0.07 can only come from parameter 6, and
    // a wrong index shows up at once.
    for (int i = 0; i < n; ++i)
        m(i, i) = 0.01 * (i + 1);
    // Each cell is {i, j, covariance} with the indices held as doubles. Both triangles are written
    // to keep the matrix symmetric; a cell with i equal to j would overwrite the diagonal
    // variance.
    for (const auto& c : cells) {
        m(static_cast<int>(c[0]), static_cast<int>(c[1])) = c[2];
        m(static_cast<int>(c[1]), static_cast<int>(c[0])) = c[2];
    }
    return m;
}

// Two single-release rows, K = 3, survival of column 2 shared, row 0's first survival on the
// logit scale. Numbering: S 0 2 C 3 5 L 7 / S 1 2 C 4 6 L 8.
class SingleEstimates : public ::testing::Test {
protected:
    SingleEstimates()
    {
        // Reach 1 keeps one parameter per row and reach 2 gets a single one for both rows, so
        // there are 3 survivals, 4 captures and 2 lambdas: 9 parameters.
        map.setSurvivalSharedFrom(2);
        map.constrainSurvival(0, 1);
    }

    SingleReleaseParameterMap map{2, 3};
    // log(4) is the logit of 0.8, because 0.8 / 0.2 = 4. The other eight values are used as they
    // stand.
    std::vector<double> p = {std::log(4.0), 0.7, 0.9, 0.5, 0.6, 0.4, 0.3, 0.25, 0.35};
    zor::Matrix<double> cov = covarianceMatrix(9, {{0, 2, 0.002}, {1, 2, 0.003}, {0, 7, 0.004}});
};

TEST_F(SingleEstimates, PointEstimatesComeFromTheMap)
{
    const SingleReleaseModeledEstimates e(false, map, p, -123.5, &cov);
    EXPECT_EQ(e.releaseCount(), 2);
    EXPECT_EQ(e.reachCount(), 3);
    EXPECT_FALSE(e.varianceUnavailable());
    EXPECT_DOUBLE_EQ(e.survival(0, 1), 0.8);
    EXPECT_DOUBLE_EQ(e.survival(1, 1), 0.7);
    EXPECT_DOUBLE_EQ(e.survival(1, 2), 0.9);
    EXPECT_DOUBLE_EQ(e.capture(0, 1), 0.5);
    EXPECT_DOUBLE_EQ(e.capture(1, 2), 0.3);
    EXPECT_DOUBLE_EQ(e.lambda(1), 0.35);
    EXPECT_EQ(e.parameterCount(), 9);
    EXPECT_DOUBLE_EQ(e.logLikelihood(), -123.5);
    EXPECT_FALSE(e.correctionComplete());
    EXPECT_TRUE(e.hasCommonParameters());
    // Reach 1 still has a parameter per row, so survival does not count as equated although reach
    // 2 is common.
    EXPECT_FALSE(e.survivalEquated());
}

TEST_F(SingleEstimates, VariancesByTheDeltaMethod)
{
    const SingleReleaseModeledEstimates e(true, map, p, 0.0, &cov);
    // The inverse logit has slope S (1 - S) = 0.8 x 0.2 = 0.16, so the variance is 0.16^2 x 0.01 =
    // 0.000256 = 4/15625.
    EXPECT_NEAR(e.survivalVariance(0, 1), 4.0 / 15625, 1e-18); // logit cell
    EXPECT_NEAR(e.survivalVariance(1, 1), 0.02, 1e-17);
    // Only one of the two cells is on the logit scale, so the slope enters once: 0.16 x 0.002 =
    // 0.00032 = 1/3125.
    EXPECT_NEAR(e.survivalCovariance(0, 1, 0, 2), 1.0 / 3125, 1e-18);
    EXPECT_NEAR(e.survivalCovariance(0, 1, 1, 2), 1.0 / 3125, 1e-18); // column 2 is shared
    EXPECT_NEAR(e.survivalCovariance(1, 1, 0, 2), 0.003, 1e-18);
    // Row 0's lambda is parameter 7, which gives 0.16 x 0.004 = 0.00064 = 2/3125.
    EXPECT_NEAR(e.survivalCovariance(0, 1, 0, 3), 2.0 / 3125, 1e-18); // reach K: lambda
    EXPECT_NEAR(e.captureVariance(1, 2), 0.07, 1e-17);
    EXPECT_NEAR(e.lambdaVariance(0), 0.08, 1e-17);
}

TEST_F(SingleEstimates, CumulativeSurvivalAndItsVariance)
{
    const SingleReleaseModeledEstimates e(true, map, p, 0.0, &cov);
    EXPECT_DOUBLE_EQ(e.cumulativeSurvival(0, 1), 0.8);
    EXPECT_NEAR(e.cumulativeSurvivalVariance(0, 1), 4.0 / 15625, 1e-18);
    EXPECT_DOUBLE_EQ(e.cumulativeSurvival(0, 2), 0.72);
    // The product 0.8 x 0.9 has gradient 0.9 by reach 1 and 0.8 by reach 2: 0.81 x 0.000256 + 0.64
    // x 0.03 + 2 x 0.72 x 0.00032 = 0.01986816.
    EXPECT_NEAR(e.cumulativeSurvivalVariance(0, 2), 7761.0 / 390625, 1e-16);
    // Pooled values need one survival for all rows in each reach, which this map does not give.
    EXPECT_EQ(e.pooledSurvival(1), -1.0);
    EXPECT_EQ(e.pooledSurvivalVariance(1), -1.0);
    EXPECT_EQ(e.pooledCumulativeSurvival(2), -1.0);
    EXPECT_EQ(e.pooledCumulativeSurvivalVariance(2), -1.0);
}

TEST_F(SingleEstimates, WithoutCovarianceEveryVarianceIsZero)
{
    const SingleReleaseModeledEstimates e(true, map, p, 0.0, nullptr);
    EXPECT_TRUE(e.varianceUnavailable());
    EXPECT_DOUBLE_EQ(e.survival(0, 1), 0.8);
    EXPECT_EQ(e.survivalVariance(0, 1), 0.0);
    EXPECT_EQ(e.survivalCovariance(0, 1, 1, 2), 0.0);
    EXPECT_EQ(e.captureVariance(0, 1), 0.0);
    EXPECT_EQ(e.lambdaVariance(1), 0.0);
    EXPECT_EQ(e.cumulativeSurvivalVariance(1, 2), 0.0);
}

TEST(ModeledEstimatesWithoutCovariance, DerivedVariancesAreZeroEvenThroughASurvivalOfZero)
{
    // The zero is the point of these values: a formula that divides by the survival would give NaN
    // here, and NaN fails every equality check below.
    SingleReleaseParameterMap single(1, 3); // S 0 1 C 2 3 L 4
    const std::vector<double> s = {0.0, 0.8, 0.5, 0.5, 0.5};
    const SingleReleaseModeledEstimates a(true, single, s, 0.0, nullptr);
    EXPECT_EQ(a.cumulativeSurvival(0, 2), 0.0);
    EXPECT_EQ(a.cumulativeSurvivalVariance(0, 2), 0.0);
    EXPECT_EQ(a.pooledCumulativeSurvivalVariance(2), 0.0);

    PairedReleaseParameterMap paired(2); // S 0 1 C 2 3 L 4 5
    const std::vector<double> p = {0.0, 0.6, 0.5, 0.5, 0.5, 0.5};
    const PairedReleaseModeledEstimates b(true, paired, p, 0.0, nullptr);
    // The paired design divides row 0's first survival by row 1's: 0 / 0.6 = 0.
    EXPECT_EQ(b.designSurvival(), 0.0);
    EXPECT_EQ(b.designSurvivalVariance(), 0.0);

    TripleReleaseParameterMap triple(1, 3); // V1 survival 1 is parameter 0
    std::vector<double> t(static_cast<size_t>(triple.parameterCount()), 0.5);
    t[0] = 0.0;
    const TripleReleaseModeledEstimates c(true, triple, t, 0.0, nullptr);
    EXPECT_EQ(c.designSurvival(), 0.0);
    EXPECT_EQ(c.designSurvivalVariance(), 0.0);
}

TEST_F(SingleEstimates, CellsOutsideTheMapAndBinValuesAreNotAvailable)
{
    const SingleReleaseModeledEstimates e(true, map, p, 0.0, &cov);
    EXPECT_EQ(e.survival(2, 1), -1.0);
    EXPECT_EQ(e.survival(0, 0), -1.0);
    EXPECT_EQ(e.survival(0, 3), -1.0);
    EXPECT_EQ(e.survivalVariance(-1, 1), -1.0);
    EXPECT_EQ(e.capture(0, 3), -1.0);
    EXPECT_EQ(e.lambda(2), -1.0);
    EXPECT_EQ(e.cumulativeSurvival(0, 3), -1.0);
    // Reach 3 is accepted by the covariance as lambda, so 4 is the first reach it rejects,
    // although survival(0, 3) is already unavailable.
    EXPECT_EQ(e.survivalCovariance(0, 1, 0, 4), -1.0);
    EXPECT_EQ(e.binCount(0), 0);
    EXPECT_EQ(e.binSurvival(0, 0, 1), -1.0);
    EXPECT_EQ(e.binSurvivalVariance(0, 0, 1), -1.0);
    EXPECT_EQ(e.binCapture(0, 0, 1), -1.0);
    EXPECT_EQ(e.binCaptureVariance(0, 0, 1), -1.0);
    EXPECT_EQ(e.binLambda(0, 0), -1.0);
    EXPECT_EQ(e.binLambdaVariance(0, 0), -1.0);
    EXPECT_EQ(e.binCumulativeSurvival(0, 0, 1), -1.0);
    EXPECT_EQ(e.binSurvivalCovariance(0, 0, 1, 0, 0, 1), -1.0);
    EXPECT_EQ(e.designSurvival(), -1.0);
    EXPECT_EQ(e.designSurvivalVariance(), -1.0);
    // Without a virtual release the survival is the neutral factor 1 with variance 0, not -1.
    EXPECT_EQ(e.virtualReleaseSurvival(), 1.0);
    EXPECT_EQ(e.virtualReleaseSurvivalVariance(), 0.0);
}

TEST(SingleModeledEstimates, EquatedSurvivalGivesPooledValues)
{
    SingleReleaseParameterMap one(1, 3);
    // A fixed capture takes no parameter, so lambda moves up to number 3 and four values are
    // enough. Its variance is therefore exactly 0.
    one.fixCapture(0, 2, 1.0); // S 0 1 C 2 - L 3
    const std::vector<double> p = {0.9, 0.8, 0.6, 0.5};
    const zor::Matrix<double> cov = covarianceMatrix(4, {{0, 1, 0.001}});
    const SingleReleaseModeledEstimates single(true, one, p, 0.0, &cov);
    EXPECT_TRUE(single.survivalEquated());
    EXPECT_FALSE(single.hasCommonParameters());
    EXPECT_DOUBLE_EQ(single.pooledSurvival(2), 0.8);
    // Reach 2 is parameter 1, whose variance is 0.02. With a single row, pooled and row values
    // must agree.
    EXPECT_DOUBLE_EQ(single.pooledSurvivalVariance(2), 0.02);
    EXPECT_DOUBLE_EQ(single.pooledCumulativeSurvival(2), 0.72);
    EXPECT_DOUBLE_EQ(single.pooledCumulativeSurvivalVariance(2),
                     single.cumulativeSurvivalVariance(0, 2));
    EXPECT_DOUBLE_EQ(single.capture(0, 2), 1.0);
    EXPECT_EQ(single.captureVariance(0, 2), 0.0);

    SingleReleaseParameterMap shared(2, 3);
    shared.setSurvivalSharedFrom(1);
    EXPECT_TRUE(
        SingleReleaseModeledEstimates(true, shared, std::vector<double>(7, 0.5), 0.0, nullptr)
            .survivalEquated());
}

TEST(PairedModeledEstimates, PairedSurvivalWithIndependentOrSharedParameters)
{
    // S 0 2 C 3 5 L 7 / S 1 2 C 4 6 L 8 when survival is shared from column 2.
    const std::vector<double> p = {0.8, 0.5, 0.9, 0.6, 0.6, 0.6, 0.6, 0.5, 0.5};
    const zor::Matrix<double> cov = covarianceMatrix(9, {{0, 1, 0.002}});

    PairedReleaseParameterMap independent(3);
    const PairedReleaseModeledEstimates a(true, independent, p, 0.0, &cov);
    // Row 0's first survival over row 1's: 0.8 / 0.5.
    EXPECT_DOUBLE_EQ(a.designSurvival(), 1.6);
    // The independent design formula ignores the 0.002 covariance and works with squared relative
    // errors a = 0.01 / 0.64 = 0.015625 and b = 0.02 / 0.25 = 0.08: 1.6^2 x (a + b - a b) = 2.56 x
    // 0.094375 = 0.2416 = 151/625.
    EXPECT_NEAR(a.designSurvivalVariance(), 151.0 / 625, 1e-15);

    PairedReleaseParameterMap shared(3);
    shared.setSurvivalSharedFrom(2);
    const PairedReleaseModeledEstimates b(true, shared, p, 0.0, &cov);
    EXPECT_TRUE(b.hasCommonParameters());
    // With shared parameters the full quadratic form applies, so the covariance counts and the
    // product term is gone: 2.56 x (0.015625 + 0.08 - 2 x 0.002 / 0.4) = 0.2192 = 137/625.
    EXPECT_NEAR(b.designSurvivalVariance(), 137.0 / 625, 1e-15);
    EXPECT_EQ(b.cumulativeSurvival(0, 1), -1.0);
    EXPECT_EQ(b.pooledSurvival(1), -1.0);
    EXPECT_TRUE(b.survivalEquated());
    EXPECT_EQ(b.virtualReleaseSurvival(), 1.0);
}

TEST(TripleModeledEstimates, DamSurvivalFromV1R2AndR3)
{
    // One V1 member, K = 4: S 0 2 4 C 1 3 5 L 6 / R2 S 7 9 - C 11 13 - L 15 /
    // R3 S 8 10 - C 12 14 - L 16.
    TripleReleaseParameterMap map(1, 4);
    std::vector<double> p(17, 0.5);
    p[0] = 0.9; // V1 first reach
    p[7] = 0.8; // R2
    p[8] = 0.6; // R3
    const zor::Matrix<double> cov =
        covarianceMatrix(17, {{0, 7, 0.001}, {0, 8, 0.002}, {7, 8, 0.003}});
    const TripleReleaseModeledEstimates e(true, map, p, 0.0, &cov);
    // V1's first survival divided by the ratio of R2 to R3: 0.9 / (0.8 / 0.6) = 0.675.
    EXPECT_DOUBLE_EQ(e.designSurvival(), 0.675);
    // The squared relative errors are 1/81, 1/8 and 1/4, and the independent formula is 0.675^2 x
    // (1 - (80/81) (7/8) (3/4)) = 0.1603125. The three covariances play no part.
    EXPECT_NEAR(e.designSurvivalVariance(), 513.0 / 3200, 1e-15);
    // In this design the virtual release survival is V1's first survival, parameter 0 with
    // variance 0.01.
    EXPECT_DOUBLE_EQ(e.virtualReleaseSurvival(), 0.9);
    EXPECT_DOUBLE_EQ(e.virtualReleaseSurvivalVariance(), 0.01);
    // R2 and R3 end one reach before V1.
    EXPECT_EQ(e.lastReach(0), 3);
    EXPECT_EQ(e.lastReach(1), 2);
    EXPECT_EQ(e.survival(1, 3), -1.0);
    EXPECT_DOUBLE_EQ(e.survival(2, 2), 0.5);
    EXPECT_EQ(e.cumulativeSurvival(0, 1), -1.0);

    TripleReleaseParameterMap shared(1, 4);
    shared.setCaptureSharedFrom(2);
    std::vector<double> q(13, 0.5);
    q[0] = 0.9;
    q[7] = 0.8; // R2 first reach: S 7
    q[8] = 0.6; // R3: S 8
    const zor::Matrix<double> sharedCov =
        covarianceMatrix(13, {{0, 7, 0.001}, {0, 8, 0.002}, {7, 8, 0.003}});
    const TripleReleaseModeledEstimates f(true, shared, q, 0.0, &sharedCov);
    EXPECT_TRUE(f.hasCommonParameters());
    // The gradient by parameters 0, 7 and 8 is 0.75, -0.84375 and 1.125. The variances contribute
    // 0.176484375 and the covariances -0.0035859375, together 0.1728984375 = 22131/128000.
    EXPECT_NEAR(f.designSurvivalVariance(), 22131.0 / 128000, 1e-15);
}

} // namespace
