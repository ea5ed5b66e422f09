/*
 * Checks the least-squares line y = a + b x of LineFit, its chi2 and its standard deviations on
 * small sets of points that can be worked by hand.
 */
#include "numerics/statistics/LineFit.h"

#include <gtest/gtest.h>

using NR3::LineFit;

TEST(LineFitTest, ExactLine)
{
    const std::vector<double> x = {0.0, 1.0, 2.0};
    const std::vector<double> y = {1.0, 3.0, 5.0};
    const LineFit fit(x, y);
    EXPECT_EQ(fit.n, 3);
    EXPECT_EQ(fit.a, 1.0);
    EXPECT_EQ(fit.b, 2.0);
    EXPECT_EQ(fit.chi2, 0.0);
    EXPECT_EQ(fit.sigdat, 0.0);
    EXPECT_EQ(fit.siga, 0.0);
    EXPECT_EQ(fit.sigb, 0.0);
    // The fit refers to the caller's vectors instead of copying them, so they must outlive it.
    EXPECT_EQ(&fit.x, &x);
    EXPECT_EQ(&fit.y, &y);
}

TEST(LineFitTest, ScatteredPointsMatchTheTextbookLeastSquares)
{
    // Expected: exact least-squares solution, s = sqrt(chi2 / (n - 2)),
    // se(a) = s sqrt(sum x^2 / (n Sxx)), se(b) = s / sqrt(Sxx).
    const std::vector<double> x = {1.0, 2.0, 3.0, 4.0};
    const std::vector<double> y = {2.0, 3.0, 5.0, 4.0};
    // The means are 2.5 and 3.5, Sxx = 5 and Sxy = 4, so b = 0.8, a = 3.5 - 0.8 x 2.5 = 1.5 and
    // chi2 = 5 - 0.8 x 4 = 1.8.
    const LineFit fit(x, y);
    EXPECT_NEAR(fit.a, 1.5, 1e-15);
    EXPECT_NEAR(fit.b, 0.8, 1e-15);
    EXPECT_NEAR(fit.chi2, 1.8, 1e-14);
    EXPECT_NEAR(fit.sigdat, 0.9486832980505138, 1e-15);
    EXPECT_NEAR(fit.siga, 1.1618950038622249, 1e-15);
    EXPECT_NEAR(fit.sigb, 0.42426406871192845, 1e-15);
}

TEST(LineFitTest, TwoPointsHaveNoResidualDeviation)
{
    const std::vector<double> x = {1.0, 3.0};
    const std::vector<double> y = {2.0, 1.0};
    const LineFit fit(x, y);
    EXPECT_EQ(fit.b, -0.5);
    EXPECT_EQ(fit.a, 2.5);
    // Here n - 2 is 0, so the usual division is impossible; the deviations are 0, not NaN.
    EXPECT_EQ(fit.sigdat, 0.0);
    EXPECT_EQ(fit.siga, 0.0);
    EXPECT_EQ(fit.sigb, 0.0);
}

TEST(LineFitTest, UnequalLengthsFitTheCommonPoints)
{
    const std::vector<double> x = {0.0, 1.0, 2.0, 3.0};
    const std::vector<double> y = {1.0, 3.0, 5.0};
    // The fourth x has no y and is left out.
    const LineFit fit(x, y);
    EXPECT_EQ(fit.n, 3);
    EXPECT_EQ(fit.a, 1.0);
    EXPECT_EQ(fit.b, 2.0);
}
