/*
 * Checks the forward-difference gradient that objectives get from their base class. It evaluates
 * the start point once and then one shifted point per parameter, so n derivatives cost n + 1
 * evaluations. The recorded points show the step used for each parameter.
 */
#include "TestObjectives.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testobj::Lambda;

TEST(FuncGradient, ForwardDifferencesMatchTheDerivatives)
{
    Lambda f(
        3, [](const std::vector<double>& x) { return x[0] * x[0] + 3.0 * x[1] + std::exp(x[2]); });
    const std::vector<double> x{2.0, -5.0, 0.5};
    std::vector<double> g(3);
    f.gradient(x, g);
    EXPECT_NEAR(g[0], 4.0, 1e-6);
    EXPECT_NEAR(g[1], 3.0, 1e-6);
    EXPECT_NEAR(g[2], std::exp(0.5), 1e-6);
    EXPECT_EQ(f.evaluations, 4);
}

TEST(FuncGradient, StepIsRelativeAbsoluteAtZeroAndDividesByTheRepresentedStep)
{
    // The second parameter is left out: adding 1e300 to the sum would swallow the small steps of
    // the other two.
    Lambda f(3, [](const std::vector<double>& x) { return x[0] + x[2]; });
    f.record = true;
    // The steps are 1e-8 at zero, 1e292 for 1e300 and 1e-9 for 0.1.
    const std::vector<double> x{0.0, 1e300, 0.1};
    std::vector<double> g(3);
    f.gradient(x, g);
    ASSERT_EQ(f.points.size(), 4u);
    EXPECT_EQ(f.points[1][0], 1e-8);
    EXPECT_NEAR(f.points[2][1] - 1e300, 1e292, 1e285);
    EXPECT_TRUE(std::isfinite(f.points[2][1]));
    // x + h is rounded; the quotient uses the rounded step, so a linear function gives exactly 1.
    EXPECT_EQ(f.points[3][2], 0.1 + 0.1e-8);
    EXPECT_NEAR(g[0], 1.0, 1e-7);
    EXPECT_EQ(g[1], 0.0);
    EXPECT_EQ(g[2], 1.0);
}

TEST(FuncGradient, WritesOnlyAsManyDerivativesAsTheOutputHolds)
{
    Lambda f(2, [](const std::vector<double>& x) { return 2.0 * x[0] - x[1]; });
    const std::vector<double> x{1.0, 1.0, 99.0, 99.0};
    std::vector<double> g(2);
    f.gradient(x, g);
    EXPECT_NEAR(g[0], 2.0, 1e-6);
    EXPECT_NEAR(g[1], -1.0, 1e-6);
    // Two derivatives take 1 + 2 evaluations, so the two extra entries of x are not stepped.
    EXPECT_EQ(f.evaluations, 3);
}

} // namespace
