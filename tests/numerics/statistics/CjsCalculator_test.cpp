/*
 * Compares the estimates and covariances of CjsCalculator with values worked by hand, exact
 * fractions and special cases. The counts reach the calculator in two ways: HistoryStatistics
 * accumulates them from histories, while FixedStatistics takes them directly for each occasion in
 * the order R, r, m, z. Column 0 of the results belongs to the release and the estimated sites
 * start at 1. A cell that has no estimate holds -1, whereas a failed division shows up as NaN, and
 * the tests keep the two apart.
 */
#include "numerics/statistics/CjsCalculator.h"
#include "tests/numerics/statistics/StatisticsTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using testutil::FixedStatistics;
using testutil::HistoryStatistics;
using zor::CjsCalculator;

namespace {

// Relative agreement to a few units in the last place.
void expectClose(double actual, double expected)
{
    // The tolerance scales with the expected value, so an expected 0 would allow no deviation at
    // all; zeros are therefore compared with EXPECT_EQ.
    EXPECT_NEAR(actual, expected, 4e-15 * std::abs(expected)) << "expected " << expected;
}

void expectAllZero(const zor::Matrix<double>& m)
{
    // Walks the flat storage, so row 0 and column 0, which belong to no estimated site, are
    // checked too.
    for (int i = 0; i < m.rows * m.cols; ++i)
        EXPECT_EQ(m.data[i], 0.0) << "cell " << i;
}

HistoryStatistics workedExample()
{
    HistoryStatistics s(1, 2);
    // The 100 fish give R = 100 and r = 90 at the release, as 10 are never seen again. At the site
    // m = 60 + 20 = 80 are detected, z = 10 are missed there but seen later, and 60 of the 80 are
    // seen again.
    s.accumulate({0, 0, 0, 0}, {{1, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}}, {60, 10, 20, 10});
    return s;
}

} // namespace

TEST(CjsCalculatorTest, WorkedSingleReleaseExample)
{
    const CjsCalculator cjs(workedExample());
    ASSERT_EQ(cjs.groups, 1);
    ASSERT_EQ(cjs.occasions, 2);
    ASSERT_EQ(cjs.survival.cols, 3);
    ASSERT_EQ(cjs.cumulativeSurvival.cols, 2);
    ASSERT_EQ(cjs.survivalCovariance[0].rows, 3);
    ASSERT_EQ(cjs.survivalDetectionCovariance[0].rows, 2);

    // rho is r / R and q1 is m / (m + z). With these counts S1 = 0.9 x (8/9 + (1/9) / 0.75) =
    // 14/15 and P1 = (8/9) / (28/27) = 6/7.
    const double rho0 = 90.0 / 100.0, rho1 = 60.0 / 80.0, q1 = 80.0 / 90.0;
    const double S1 = rho0 * (q1 + (1.0 - q1) / rho1);
    const double P1 = q1 / (q1 + (1.0 - q1) / rho1);
    expectClose(cjs.survival(0, 1), 14.0 / 15.0);
    expectClose(cjs.detection(0, 1), 6.0 / 7.0);
    // Exact equality holds only while the calculator does the same operations in the same order as
    // S1 and P1 above; the fractions before allow for rounding.
    EXPECT_EQ(cjs.survival(0, 1), S1);
    EXPECT_EQ(cjs.detection(0, 1), P1);
    EXPECT_EQ(cjs.lambda[0], 0.75);
    // The variance is lambda^2 x (1/r - 1/R), here with r = 60 and R = 80.
    expectClose(cjs.lambdaVariance[0], 0.5625 * (1.0 / 60.0 - 1.0 / 80.0));
    EXPECT_EQ(cjs.productSurvival[0], S1);

    // Exact rational values of the variance formulas for these counts.
    const double varS1 = (14.0 / 15.0) * (14.0 / 15.0) *
                         ((1.0 / 90 - 1.0 / 100) + (1.0 / 60 - 1.0 / 80) / 49.0 +
                          (6.0 / 49.0) * (1.0 / 16.0) / (0.75 * 90.0));
    // Index 2, one past the only estimated site, stands for lambda: (1, 2) is the covariance of S1
    // with lambda. The diagonal cell (2, 2) stays 0 because the variance of lambda is reported in
    // lambdaVariance.
    const auto& sCov = cjs.survivalCovariance[0];
    expectClose(sCov(1, 1), varS1);
    expectClose(sCov(1, 2), -0.75 * (14.0 / 15.0) * (1.0 / 7.0) * (1.0 / 60.0 - 1.0 / 80.0));
    EXPECT_EQ(sCov(2, 1), sCov(1, 2));
    EXPECT_EQ(sCov(2, 2), 0.0);
    EXPECT_EQ(sCov(0, 0), 0.0);

    const auto& pCov = cjs.detectionCovariance[0];
    // This is P^2 (1 - P)^2 (1/r - 1/R + 1/m + 1/z). R and m are both 80 here, so their terms
    // cancel, but they are written out to show the whole formula.
    expectClose(pCov(1, 1),
                (36.0 / 49.0) * (1.0 / 49.0) * (1.0 / 60 - 1.0 / 80 + 1.0 / 80 + 1.0 / 10));
    expectClose(pCov(1, 2), -0.75 * (6.0 / 7.0) * (1.0 / 7.0) * (1.0 / 60.0 - 1.0 / 80.0));
    EXPECT_EQ(pCov(2, 1), pCov(1, 2));
    EXPECT_EQ(pCov(2, 2), 0.0);

    const auto& spCov = cjs.survivalDetectionCovariance[0];
    // The 0.25 is 1 - r/R = 1 - 60/80 and the 10 is z.
    expectClose(spCov(1, 1), -(14.0 / 15.0) * (6.0 / 7.0) * (1.0 / 49.0) *
                                 (0.25 / 10.0 + 1.0 / 60.0 - 1.0 / 80.0));
    EXPECT_EQ(spCov(0, 0), 0.0);
    EXPECT_EQ(spCov(1, 0), 0.0);

    // One survival: d_1 = 1, so the product variance is var(S_1).
    EXPECT_EQ(cjs.productSurvivalVariance[0], sCov(1, 1));
    EXPECT_EQ(cjs.cumulativeSurvival(0, 1), S1);
    expectClose(cjs.cumulativeSurvivalVariance(0, 1), sCov(1, 1));

    // Cells without an estimate are "not available".
    EXPECT_EQ(cjs.survival(0, 0), -1.0);
    EXPECT_EQ(cjs.survival(0, 2), -1.0);
    EXPECT_EQ(cjs.detection(0, 2), -1.0);
    EXPECT_EQ(cjs.cumulativeSurvival(0, 0), -1.0);
}

// Counts of 102 fish over three counted occasions (release + two estimated sites + lambda),
// 11 distinct histories. Expected values: tests/data/numerics/cjs_exact.py, exact rational
// arithmetic (Python fractions) from the histories' counts, rounded to double once at the end;
// the cumulative variances there by the delta method of the product.
TEST(CjsCalculatorTest, ThreeOccasionsAgainstExactArithmetic)
{
    HistoryStatistics s(1, 3);
    s.accumulate({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 {{1, 1, 1, 1},
                  {1, 1, 0, 1},
                  {1, 0, 1, 1},
                  {1, 1, 1, 0},
                  {1, 1, 0, 0},
                  {1, 0, 0, 1},
                  {1, 0, 0, 0},
                  {1, 0, 1, 0},
                  {1, 2, 0, 0},
                  {1, 1, 2, 0},
                  {1, 0, 2, 0}},
                 {50, 8, 6, 10, 7, 3, 9, 4, 2, 1, 2});
    // A code 2 counts as a detection but not as a new release. At site 1, 78 fish are detected, 2
    // of them with code 2, which leaves R = 76. Of those 76, 7 are never seen again, so r = 69,
    // and z = 6 + 3 + 4 + 2 = 15.
    const int R[] = {102, 76, 70}, r[] = {93, 69, 56}, m[] = {0, 78, 73}, z[] = {0, 15, 11};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(s.released(0, j), R[j]);
        EXPECT_EQ(s.releasedRedetected(0, j), r[j]);
        EXPECT_EQ(s.redetected(0, j), m[j]);
        EXPECT_EQ(s.missedRedetectedLater(0, j), z[j]);
    }

    const CjsCalculator cjs(s);
    expectClose(cjs.survival(0, 1), 0.9266837169650469);
    expectClose(cjs.survival(0, 2), 0.9376174812030075);
    expectClose(cjs.detection(0, 1), 0.8252069917203312);
    expectClose(cjs.detection(0, 2), 0.8414985590778098);
    expectClose(cjs.lambda[0], 0.8);
    expectClose(cjs.productSurvival[0], 0.868874852572608);

    const auto& sCov = cjs.survivalCovariance[0];
    expectClose(sCov(1, 1), 0.0008622140157974718);
    expectClose(sCov(1, 2), -0.00020272935642601817);
    expectClose(sCov(2, 1), -0.00020272935642601817);
    expectClose(sCov(2, 2), 0.0013221842892757701);
    // Index 3 stands for lambda here, so this is the covariance of the last survival with lambda.
    // Survivals are tied only to their neighbours, which is why (1, 3) is 0.
    expectClose(sCov(2, 3), -0.0004246106337271751);
    expectClose(sCov(3, 2), -0.0004246106337271751);
    EXPECT_EQ(sCov(1, 3), 0.0);
    EXPECT_EQ(sCov(3, 3), 0.0);

    const auto& pCov = cjs.detectionCovariance[0];
    expectClose(pCov(1, 1), 0.001681526480874209);
    expectClose(pCov(2, 2), 0.001924494817471193);
    // Among the detections only the last site's is tied to lambda; those of sites 1 and 2 have
    // covariance 0.
    expectClose(pCov(2, 3), -0.00038108209756508474);
    expectClose(pCov(3, 2), -0.00038108209756508474);
    EXPECT_EQ(pCov(1, 2), 0.0);

    const auto& spCov = cjs.survivalDetectionCovariance[0];
    expectClose(spCov(1, 1), -0.00017464892976696466);
    // Rows are survivals and columns detections, so this matrix is not symmetric: S2 depends on
    // P1, but S1 does not depend on P2.
    expectClose(spCov(2, 1), 0.00018052942906735385);
    expectClose(spCov(2, 2), -0.00043119090133619857);
    EXPECT_EQ(spCov(1, 2), 0.0);

    expectClose(cjs.productSurvivalVariance[0], 0.001541118467400989);
    expectClose(cjs.lambdaVariance[0], 0.002285714285714286);
    expectClose(cjs.cumulativeSurvival(0, 1), 0.9266837169650469);
    // The cumulative value at the last site is the product of all survivals, so it and its
    // variance must match productSurvival and productSurvivalVariance.
    expectClose(cjs.cumulativeSurvival(0, 2), 0.868874852572608);
    expectClose(cjs.cumulativeSurvivalVariance(0, 1), 0.0008622140157974718);
    expectClose(cjs.cumulativeSurvivalVariance(0, 2), 0.001541118467400989);
}

TEST(CjsCalculatorTest, OneCountedOccasionGivesOnlyLambda)
{
    const CjsCalculator cjs(FixedStatistics({{{50, 40, 0, 0}}}));
    EXPECT_EQ(cjs.lambda[0], 0.8);
    EXPECT_EQ(cjs.lambdaVariance[0], 0.8 * 0.8 * (1.0 / 40.0 - 1.0 / 50.0));
    // With no survival to estimate, the product is the empty product 1 with variance 0, while the
    // cells of the survival tables stay at -1.
    EXPECT_EQ(cjs.productSurvival[0], 1.0);
    EXPECT_EQ(cjs.productSurvivalVariance[0], 0.0);
    expectAllZero(cjs.survivalCovariance[0]);
    expectAllZero(cjs.detectionCovariance[0]);
    expectAllZero(cjs.survivalDetectionCovariance[0]);
    EXPECT_EQ(cjs.cumulativeSurvival(0, 0), -1.0);
    EXPECT_EQ(cjs.cumulativeSurvivalVariance(0, 0), -1.0);
    EXPECT_EQ(cjs.survival(0, 1), -1.0);
}

TEST(CjsCalculatorTest, ZeroCountsFollowTheDetectionRules)
{
    struct Case {
        const char* name;
        FixedStatistics::Occasion site;
        double detection;
        bool survivalIsNaN;
        bool detectionVarianceZero;
        bool survivalDetectionZero;
    };
    // The release is fixed at R = 100, r = 60 and only the site varies. In the last case q = 40/50
    // = 0.8 and rho = 30/40 = 0.75, so P = 0.8 / (0.8 + 0.2 / 0.75) = 0.75. With m = z = 0 the
    // detection is set to 1 although the survival is NaN.
    const Case cases[] = {
        {"m = 0, z > 0", {40, 30, 0, 20}, 0.0, false, true, true}, // P = 0 zeroes it
        {"m > 0, z = 0", {40, 30, 40, 0}, 1.0, false, true, true},
        {"m = z = 0", {40, 30, 0, 0}, 1.0, true, true, true},
        {"m > 0, z > 0", {40, 30, 40, 10}, 40.0 / 50.0 / (0.8 + 0.2 / 0.75), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CjsCalculator cjs(FixedStatistics({{{100, 60, 0, 0}, c.site}}));
        EXPECT_EQ(cjs.detection(0, 1), c.detection);
        EXPECT_EQ(std::isnan(cjs.survival(0, 1)), c.survivalIsNaN);
        // At P = 0 or 1 the factor P^2 (1 - P)^2 is 0, but 1/m or 1/z is infinite, and their
        // product would be NaN. The variance has to be a plain 0 there; a NaN would fail this
        // comparison.
        EXPECT_EQ(cjs.detectionCovariance[0](1, 1) == 0.0, c.detectionVarianceZero);
        EXPECT_EQ(cjs.survivalDetectionCovariance[0](1, 1) == 0.0, c.survivalDetectionZero);
        EXPECT_EQ(cjs.lambda[0], 30.0 / 40.0);
    }
}

TEST(CjsCalculatorTest, ZeroDenominatorsCarryIntoTheResults)
{
    // No fish released again at the site: rho_1 = 0/0 and everything built on it.
    const CjsCalculator cjs(FixedStatistics({{{100, 60, 0, 0}, {0, 0, 50, 10}}}));
    // The NaN has to come through as it is; replacing it by -1 would make a failed division look
    // like a cell that was never estimated.
    EXPECT_TRUE(std::isnan(cjs.survival(0, 1)));
    EXPECT_TRUE(std::isnan(cjs.lambda[0]));
    EXPECT_TRUE(std::isnan(cjs.lambdaVariance[0]));
    EXPECT_TRUE(std::isnan(cjs.cumulativeSurvival(0, 1)));

    // No re-detection of a release: 1/r is infinite, the variance too.
    const CjsCalculator none(FixedStatistics({{{100, 0, 0, 0}}}));
    EXPECT_EQ(none.lambda[0], 0.0);
    EXPECT_TRUE(std::isnan(none.lambdaVariance[0])); // 0 x infinity
}

TEST(CjsCalculatorTest, GroupsAreIndependent)
{
    const CjsCalculator cjs(
        FixedStatistics({{{100, 90, 0, 0}, {80, 60, 80, 10}}, {{50, 40, 0, 0}, {40, 30, 40, 0}}}));
    ASSERT_EQ(cjs.groups, 2);
    const CjsCalculator first(FixedStatistics({{{100, 90, 0, 0}, {80, 60, 80, 10}}}));
    // Group 0 must come out bit for bit as if it were calculated alone, whatever the counts of
    // group 1 are.
    EXPECT_EQ(cjs.survival(0, 1), first.survival(0, 1));
    EXPECT_EQ(cjs.lambdaVariance[0], first.lambdaVariance[0]);
    EXPECT_EQ(cjs.detection(1, 1), 1.0);
    EXPECT_EQ(cjs.lambda[1], 0.75);
    // In group 1, rho0 = 40/50 = 0.8 and z = 0 gives q = 1, so the survival is 0.8 and the
    // detection 1.
    EXPECT_EQ(cjs.survival(1, 1), 0.8 * (1.0 + 0.0 / 0.75));
}

TEST(CjsCalculatorTest, NoOccasionsLeavesEverythingNotAvailable)
{
    // One group with an empty list of occasions: lambda has no occasion to come from and stays at
    // -1, while the empty product is still 1.
    const CjsCalculator cjs(FixedStatistics(QVector<QVector<FixedStatistics::Occasion>>(1)));
    EXPECT_EQ(cjs.occasions, 0);
    EXPECT_EQ(cjs.lambda[0], -1.0);
    EXPECT_EQ(cjs.lambdaVariance[0], -1.0);
    EXPECT_EQ(cjs.productSurvival[0], 1.0);
}
