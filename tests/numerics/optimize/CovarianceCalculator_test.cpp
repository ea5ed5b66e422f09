/*
 * Checks the covariance computed at a minimum: the Hessian is built from finite differences of the
 * objective and then inverted. Quadratics have a known constant Hessian, so both matrices can be
 * compared with exact values, and recorded evaluations show the sampling points. The tests also
 * fix how a call ends. A failure throws when no ok pointer is given and otherwise sets it to false
 * with a message, while a cancelled run leaves the outputs alone and reports ok as true.
 */
#include "TestObjectives.h"

#include "numerics/optimize/CovarianceCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const std::vector<std::vector<double>> hessian{{4.0, 1.0, 0.5}, {1.0, 3.0, 0.2}, {0.5, 0.2, 2.0}};

// The inverse of the 3 x 3 matrix above by cofactors.
std::vector<std::vector<double>> inverseOfHessian()
{
    const auto& a = hessian;
    std::vector<std::vector<double>> inv(3, std::vector<double>(3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cyclic indices include the cofactor signs, and taking rows from j and columns
            // from i transposes the result. For i = j = 0 this gives 3 * 2 - 0.2 * 0.2 = 5.96.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inv[i][j] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
        }
    // Needs the cofactors before they are divided: 4 * 5.96 + 1 * (-1.9) + 0.5 * (-1.3) = 21.29.
    const double det = a[0][0] * inv[0][0] + a[0][1] * inv[1][0] + a[0][2] * inv[2][0];
    for (auto& row : inv)
        for (double& v : row)
            v /= det;
    return inv;
}

class Covariance : public ::testing::Test {
protected:
    // The calculator keeps the address of this flag, so the flag is declared first and destroyed
    // last.
    std::atomic<bool> cancel{false};
    zor::CovarianceCalculator calculator{&cancel, 1e-5};
};

TEST_F(Covariance, OfAQuadraticIsTheInverseOfItsHessian)
{
    testobj::Quadratic f(hessian, {1.0, -2.0, 0.5});
    zor::Matrix<double> cov(3, 3, 0.0);
    zor::Matrix<double> h;
    bool ok = false;
    calculator.covariance(f, f.minimum(), cov, &h, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(calculator.message().isEmpty());
    const auto expected = inverseOfHessian();
    ASSERT_EQ(h.rows, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(cov(i, j), expected[i][j], 1e-6 * std::fabs(expected[i][j]) + 1e-9);
            EXPECT_NEAR(h(i, j), hessian[i][j], 1e-5);
            EXPECT_EQ(h(i, j), h(j, i));
        }
    // One evaluation at the centre, two for each of the 3 diagonal cells and four for each of the
    // 3 cells on one side of the diagonal: 1 + 6 + 12 = 19. The other side is mirrored, which is
    // why the symmetry above is exact.
    EXPECT_EQ(f.evaluations, 1 + 2 * 3 * 3);
}

// Steps relative to each parameter (1e-5 x), row by row with the diagonal last, the four corners
// of an off-diagonal cell in the order ++, +-, --, -+ (first sign for the row parameter).
TEST_F(Covariance, HessianStepsAreRelativeAndTakenInOrder)
{
    testobj::Quadratic f({{2.0, 0.5}, {0.5, 1.0}}, {2.0, -3.0});
    f.record = true;
    zor::Matrix<double> cov(2, 2, 0.0);
    calculator.covariance(f, f.minimum(), cov);
    // The step takes the sign of its parameter, so adding h1 moves -3 further from zero, to
    // -3.00003.
    const double h0 = 2e-5, h1 = -3e-5;
    const std::vector<std::vector<double>> expected{
        {2.0, -3.0},           {2.0 + h0, -3.0},      {2.0 - h0, -3.0},
        {2.0 + h0, -3.0 + h1}, {2.0 - h0, -3.0 + h1}, {2.0 - h0, -3.0 - h1},
        {2.0 + h0, -3.0 - h1}, {2.0, -3.0 + h1},      {2.0, -3.0 - h1},
    };
    ASSERT_EQ(f.points.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(f.points[k][j], expected[k][j], 1e-15) << "evaluation " << k;
}

TEST_F(Covariance, AnIgnoredParameterGivesTheSingularHessianError)
{
    // The second parameter has no influence, so its Hessian row and column are zero and no inverse
    // exists.
    testobj::Lambda f(2, [](const std::vector<double>& x) { return (x[0] - 1.0) * (x[0] - 1.0); });
    const std::vector<double> x{1.0, 4.0};
    // The fill value -3 marks the output, so the checks at the end can tell that a failed call
    // wrote nothing.
    zor::Matrix<double> cov(2, 2, -3.0);

    const testobj::Outcome thrown =
        testobj::catchNRError([&] { calculator.covariance(f, x, cov); });
    EXPECT_EQ(thrown.message, "Singular Hessian in calculating covariance matrix");
    EXPECT_EQ(thrown.code, 1);

    bool ok = true;
    calculator.covariance(f, x, cov, nullptr, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(calculator.message(),
              QStringLiteral("Singular Hessian in calculating covariance matrix"));
    EXPECT_EQ(cov(0, 0), -3.0);
    EXPECT_EQ(cov(1, 1), -3.0);
}

// A zero parameter gets a zero step: its Hessian row is 0/0.
TEST_F(Covariance, AParameterAtZeroFails)
{
    testobj::Quadratic f({{2.0, 0.0}, {0.0, 2.0}}, {0.0, 1.0});
    zor::Matrix<double> cov(2, 2, 0.0);
    EXPECT_TRUE(testobj::catchNRError([&] { calculator.covariance(f, f.minimum(), cov); }).threw);
    bool ok = true;
    calculator.covariance(f, f.minimum(), cov, nullptr, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(Covariance, ACancelledComputationWritesNothing)
{
    testobj::Quadratic f(hessian, {1.0, -2.0, 0.5});
    f.cancel = &cancel;
    f.cancelAt = 5;
    zor::Matrix<double> cov(3, 3, -1.0);
    zor::Matrix<double> h(1, 1, -1.0);
    bool ok = false;
    calculator.covariance(f, f.minimum(), cov, &h, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cov(0, 0), -1.0);
    EXPECT_EQ(cov(2, 2), -1.0);
    EXPECT_EQ(h.rows, 1);
    // Cancellation may be noticed only after the current cell, whose four corners allow up to four
    // more evaluations.
    EXPECT_LE(f.evaluations, 5 + 4);

    // The next computation starts afresh.
    cancel = false;
    f.cancelAt = 0;
    calculator.covariance(f, f.minimum(), cov, &h, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(cov(0, 0), inverseOfHessian()[0][0], 1e-6);
}

TEST_F(Covariance, NoParametersGiveAnEmptyCovariance)
{
    testobj::Lambda f(0, [](const std::vector<double>&) { return 1.0; });
    zor::Matrix<double> cov;
    bool ok = false;
    calculator.covariance(f, {}, cov, nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cov.rows, 0);
}

} // namespace
