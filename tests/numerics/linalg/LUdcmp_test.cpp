/*
 * Checks LU decomposition with scaled partial pivoting, from the errors raised during construction
 * to the solutions and inverses taken from the stored factors. Construction does the factoring,
 * and solve and inverse then reuse it without changing the object, so a const instance serves
 * several calls. Small matrices are checked against factors worked by hand. Random ones are
 * checked by multiplying back.
 */
#include "numerics/linalg/LUdcmp.h"
#include "numerics/linalg/NRError.h"
#include "tests/numerics/linalg/DenseMatrixTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using NR3::DenseMatrix;
using NR3::LUdcmp;
using NR3::NRError;
using namespace testutil;

namespace {

// Runs f and returns the message of the NRError it throws, or null when it does not throw.
template <typename F> const char* thrownMessage(F f)
{
    // The pointer returned from the handler outlives the exception, because NRError refers to
    // static or kept text and does not own its message.
    try {
        f();
    } catch (const NRError& error) {
        EXPECT_EQ(error.code, 1);
        return error.message;
    }
    return nullptr;
}

} // namespace

TEST(LUdcmpTest, ZeroRowsAreReportedAsSingular)
{
    // A zero row has no largest element to scale by, so it is refused whether it is the first, the
    // last or the only row.
    for (const DenseMatrix& a : {fromRows({{0.0}}), fromRows({{1.0, 2.0}, {0.0, 0.0}}),
                                 fromRows({{0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}})}) {
        EXPECT_STREQ(thrownMessage([&] { LUdcmp lu(a); }), "Singular matrix in LUdcmp");
    }
}

TEST(LUdcmpTest, NonSquareMatrixIsRefused)
{
    EXPECT_STREQ(thrownMessage([] { LUdcmp lu(DenseMatrix(2, 3, 1.0)); }),
                 "Non-square matrix in LUdcmp");
}

TEST(LUdcmpTest, InvertsOneByOne)
{
    LUdcmp lu(fromRows({{2.0}}));
    // An empty matrix is enough here, since inverse gives its argument the right shape.
    DenseMatrix inverse;
    lu.inverse(inverse);
    ASSERT_EQ(inverse.rows(), 1);
    ASSERT_EQ(inverse.cols(), 1);
    EXPECT_EQ(inverse[0][0], 0.5);
}

TEST(LUdcmpTest, SingularMatrixWithoutZeroRowGivesHugeInverse)
{
    LUdcmp lu(fromRows({{1.0, 1.0}, {1.0, 1.0}}));
    // Elimination leaves 1 - 1 * 1 = 0 as the last pivot, which is replaced by 1e-40. No error is
    // raised, and the inverse grows to about 1 / 1e-40 = 1e40 in every element.
    EXPECT_EQ(lu.lu[1][1], 1e-40);
    DenseMatrix inverse;
    lu.inverse(inverse);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(std::abs(inverse[i][j]), 1e40, 1e25);
}

TEST(LUdcmpTest, PermutationExchangesRowsAndInvertsToItself)
{
    const DenseMatrix a = fromRows({{0.0, 1.0}, {1.0, 0.0}});
    LUdcmp lu(a);
    // d is the sign of the row exchanges: one exchange gives -1. indx[k] is the row exchanged with
    // row k at step k, so indx[1] = 1 means that the second step moved nothing.
    EXPECT_EQ(lu.d, -1.0);
    EXPECT_EQ(lu.indx[0], 1);
    EXPECT_EQ(lu.indx[1], 1);
    DenseMatrix inverse;
    lu.inverse(inverse);
    EXPECT_EQ(maxAbsDifference(inverse, a), 0.0);
}

TEST(LUdcmpTest, PivotsOnTheLargestScaledElement)
{
    // Row 1's scaled pivot 3/3 beats row 0's 1/100 though row 0's element is larger in size.
    LUdcmp lu(fromRows({{1.0, 100.0}, {3.0, 1.0}}));
    EXPECT_EQ(lu.indx[0], 1);
    EXPECT_EQ(lu.d, -1.0);
    EXPECT_EQ(lu.lu[0][0], 3.0);
    // Below the diagonal lies the multiplier 1/3. The row that held 1 and 100 is reduced by it,
    // leaving 100 - 1/3, about 99.67, as the second pivot.
    EXPECT_EQ(lu.lu[1][0], 1.0 / 3.0);
    EXPECT_EQ(lu.lu[1][1], 100.0 - (1.0 / 3.0) * 1.0);
}

TEST(LUdcmpTest, SolvesAndInvertsGeneralMatrices)
{
    for (int n : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(n);
        DenseMatrix a = randomMatrix(n, n, 17u + n);
        for (int i = 0; i < n; ++i)
            a[i][i] += 2.0; // keep it well conditioned
        const LUdcmp lu(a);

        std::vector<double> expected(n);
        // Gives 1, 0.5, 2, 1.5, 3 and so on: unequal neighbours, so an answer with exchanged rows
        // would not pass.
        for (int i = 0; i < n; ++i)
            expected[i] = 1.0 + i * 0.5 - (i % 2);
        std::vector<double> b(n, 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                b[i] += a[i][j] * expected[j];
        std::vector<double> x(n);
        lu.solve(b, x);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[i], expected[i], 1e-13);
        // This overwrites the right-hand side, so it has to follow the solve into x. Both calls do
        // the same arithmetic, which is why the results are compared exactly.
        lu.solve(b, b); // in place
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(b[i], x[i]);

        DenseMatrix inverse;
        lu.inverse(inverse);
        EXPECT_LT(maxAbsDifference(product(a, inverse), identity(n)), 1e-13);
        EXPECT_LT(maxAbsDifference(product(inverse, a), identity(n)), 1e-13);
    }
}

TEST(LUdcmpTest, SolvesMatrixRightHandSidesColumnByColumn)
{
    const DenseMatrix a = fromRows({{4.0, 1.0, 0.0}, {1.0, 3.0, 1.0}, {0.0, 1.0, 2.0}});
    const LUdcmp lu(a);
    const DenseMatrix expected = fromRows({{1.0, -2.0}, {0.5, 3.0}, {-1.0, 0.25}});
    const DenseMatrix b = product(a, expected);
    // Unlike inverse, solve does not size its output: x needs the shape of b beforehand, or the
    // call throws.
    DenseMatrix x(3, 2);
    lu.solve(b, x);
    EXPECT_LT(maxAbsDifference(x, expected), 1e-14);
}

TEST(LUdcmpTest, WrongSizesAreRefused)
{
    const LUdcmp lu(fromRows({{4.0, 1.0}, {1.0, 3.0}}));
    std::vector<double> shortVector(1), rightVector(2), longVector(3);
    DenseMatrix threeRows(3, 1, 0.0), twoByOne(2, 1, 0.0), twoByTwo(2, 2, 0.0);
    const char* expected = "LUdcmp::solve bad sizes";
    EXPECT_STREQ(thrownMessage([&] { lu.solve(shortVector, rightVector); }), expected);
    EXPECT_STREQ(thrownMessage([&] { lu.solve(rightVector, longVector); }), expected);
    EXPECT_STREQ(thrownMessage([&] { lu.solve(threeRows, twoByOne); }), expected);
    EXPECT_STREQ(thrownMessage([&] { lu.solve(twoByOne, threeRows); }), expected);
    // The row counts agree here and only the column counts differ, 1 against 2. The call after it
    // has matching shapes and must not throw, which shows as a null message.
    EXPECT_STREQ(thrownMessage([&] { lu.solve(twoByOne, twoByTwo); }), expected);
    EXPECT_EQ(thrownMessage([&] { lu.solve(twoByOne, twoByOne); }), nullptr);
}
