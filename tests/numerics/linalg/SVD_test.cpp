/*
 * Checks the singular value decomposition A = U W V^T by rebuilding A and testing the factors,
 * then checks the rank derived from the singular values. Most tests go through
 * checkedDecomposition, which returns the object so that the caller can add its own expectations.
 * The rank depends on a threshold stored in the object: construction sets it, and each call of
 * rank replaces it.
 */
#include "numerics/linalg/NRError.h"
#include "numerics/linalg/SVD.h"
#include "tests/numerics/linalg/DenseMatrixTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using NR3::DenseMatrix;
using NR3::SVD;
using namespace testutil;

namespace {

DenseMatrix reconstruct(const SVD& svd)
{
    // Scaling column j of U by w[j] gives U W without building a diagonal matrix.
    DenseMatrix us(svd.u);
    for (int i = 0; i < svd.m; ++i)
        for (int j = 0; j < svd.n; ++j)
            us[i][j] *= svd.w[j];
    return product(us, transpose(svd.v));
}

// Checks every property the callers rely on and returns the decomposition.
SVD checkedDecomposition(const DenseMatrix& a)
{
    SVD svd(a);
    EXPECT_EQ(svd.m, a.rows());
    EXPECT_EQ(svd.n, a.cols());
    EXPECT_EQ(svd.eps, 2.220446049250313e-16);
    // Starting at 1 keeps the tolerance above zero for a zero matrix: for 3 x 3 it is 1e-14 * 1 *
    // 6 = 6e-14.
    double scale = 1.0;
    for (int i = 0; i < a.rows(); ++i)
        for (int j = 0; j < a.cols(); ++j)
            scale = std::max(scale, std::abs(a[i][j]));
    EXPECT_LT(maxAbsDifference(reconstruct(svd), a), 1e-14 * scale * (a.rows() + a.cols()));
    // U has only n columns, so for a tall matrix U U^T is not the identity and only U^T U is
    // tested. V is square and is tested in both orders.
    EXPECT_LT(maxAbsDifference(product(transpose(svd.u), svd.u), identity(svd.n)), 1e-14);
    EXPECT_LT(maxAbsDifference(product(transpose(svd.v), svd.v), identity(svd.n)), 1e-14);
    EXPECT_LT(maxAbsDifference(product(svd.v, transpose(svd.v)), identity(svd.n)), 1e-14);
    for (int j = 0; j < svd.n; ++j) {
        EXPECT_GE(svd.w[j], 0.0);
        // Singular values come in descending order, so w[0] is the largest and can set the scale
        // of the default threshold.
        if (j > 0) {
            EXPECT_LE(svd.w[j], svd.w[j - 1]);
        }
    }
    return svd;
}

} // namespace

TEST(SVDTest, DecomposesGeneralMatrices)
{
    // No shape has fewer rows than columns, which U with orthonormal columns requires.
    const int shapes[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {5, 3}, {7, 2}, {9, 9}};
    unsigned seed = 3;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape[0]) + " x " + std::to_string(shape[1]));
        const SVD svd = checkedDecomposition(randomMatrix(shape[0], shape[1], ++seed));
        // rank stores the threshold it used, so it cannot be called on the const object and a copy
        // is taken.
        EXPECT_EQ(SVD(svd).rank(-1.0), shape[1]);
    }
}

TEST(SVDTest, SingularValuesOfKnownMatrices)
{
    const SVD diagonal = checkedDecomposition(fromRows({{1.0, 0.0}, {0.0, -3.0}}));
    // Singular values are not negative: the diagonal element -3 appears as 3 and moves ahead of 1.
    EXPECT_DOUBLE_EQ(diagonal.w[0], 3.0);
    EXPECT_DOUBLE_EQ(diagonal.w[1], 1.0);

    // [[2, 0], [1, 2]]: A^T A = [[5, 2], [2, 4]], eigenvalues (9 +- sqrt(17)) / 2.
    const SVD lower = checkedDecomposition(fromRows({{2.0, 0.0}, {1.0, 2.0}}));
    EXPECT_NEAR(lower.w[0], std::sqrt((9.0 + std::sqrt(17.0)) / 2.0), 1e-15);
    EXPECT_NEAR(lower.w[1], std::sqrt((9.0 - std::sqrt(17.0)) / 2.0), 1e-15);
}

TEST(SVDTest, RankOfSingularMatrices)
{
    struct Case {
        const char* name;
        DenseMatrix a;
        int rank;
    };
    const Case cases[] = {
        {"identity", identity(2), 2},
        {"one zero diagonal", fromRows({{1.0, 0.0}, {0.0, 0.0}}), 1},
        {"zero", DenseMatrix(3, 3, 0.0), 0},
        {"third row the sum of the others",
         fromRows({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.5}, {5.0, 7.0, 9.5}}), 2},
        {"outer product", fromRows({{1.0, 2.0, 3.0}, {2.0, 4.0, 6.0}, {-1.0, -2.0, -3.0}}), 1},
        {"parameter without influence",
         fromRows({{2.0, 0.5, 0.0, 0.1},
                   {0.5, 3.0, 0.0, 0.2},
                   {0.0, 0.0, 0.0, 0.0},
                   {0.1, 0.2, 0.0, 1.0}}),
         3},
        {"tall with dependent columns", fromRows({{1.0, 2.0}, {2.0, 4.0}, {3.0, 6.0}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVD svd = checkedDecomposition(c.a);
        EXPECT_EQ(svd.rank(-1.0), c.rank);
        // A negative argument selects this default threshold. For the 2 x 2 identity it is 0.5 *
        // sqrt(5) * 1 * eps, about 2.5e-16. For the zero matrix it is 0, and the rank is still 0
        // because a value must exceed the threshold to count.
        EXPECT_EQ(svd.tsh, 0.5 * std::sqrt(svd.m + svd.n + 1.0) * svd.w[0] * svd.eps);
    }
}

TEST(SVDTest, RankDiagonalOrderAndExplicitThreshold)
{
    SVD svd(fromRows({{0.0, 0.0}, {0.0, 1.0}}));
    EXPECT_EQ(svd.w[0], 1.0);
    EXPECT_EQ(svd.w[1], 0.0);
    EXPECT_EQ(svd.tsh, 0.5 * std::sqrt(5.0) * 1.0 * svd.eps);

    SVD graded(fromRows({{4.0, 0.0, 0.0}, {0.0, 2.0, 0.0}, {0.0, 0.0, 1.0}}));
    EXPECT_EQ(graded.rank(1.0), 2); // strictly greater
    EXPECT_EQ(graded.tsh, 1.0);
    EXPECT_EQ(graded.rank(0.5), 3);
    // The largest value equals the threshold and so does not count, leaving none of 4, 2 and 1.
    EXPECT_EQ(graded.rank(4.0), 0);
    EXPECT_EQ(graded.rank(-1.0), 3);
    // The negative argument has replaced the explicit 4.0 with the default again, where 7 is 3 + 3
    // + 1.
    EXPECT_EQ(graded.tsh, 0.5 * std::sqrt(7.0) * 4.0 * graded.eps);
}

TEST(SVDTest, NotANumberNeverConverges)
{
    // A Hessian row of 0/0 (a parameter at exactly 0) reaches the decomposition this way.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    try {
        SVD svd(fromRows({{1.0, nan}, {nan, nan}}));
        FAIL() << "no error thrown";
    } catch (const NR3::NRError& error) {
        EXPECT_STREQ(error.message, "no convergence in 30 svdcmp iterations");
        EXPECT_EQ(error.code, 1);
    }
}
