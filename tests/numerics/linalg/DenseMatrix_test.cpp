/*
 * Checks the storage rules of DenseMatrix: rows lie end to end in one block, copies own their
 * elements, and a shape is kept even when it has no elements. Each test builds its own matrices
 * and reads them back through row pointers, so the tests share no state and can run in any order.
 */
#include "numerics/linalg/DenseMatrix.h"

#include <gtest/gtest.h>

using NR3::DenseMatrix;

TEST(DenseMatrixTest, FillsEveryElementAndRowsAreContiguous)
{
    DenseMatrix m(3, 4, 2.5);
    ASSERT_EQ(m.rows(), 3);
    ASSERT_EQ(m.cols(), 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m[i][j], 2.5);
    EXPECT_EQ(m[1], m[0] + 4);
    EXPECT_EQ(m[2], m[1] + 4);
}

TEST(DenseMatrixTest, CopiesAreDeep)
{
    DenseMatrix a(2, 2, 1.0);
    DenseMatrix b(a);
    b[0][1] = 7.0;
    EXPECT_EQ(a[0][1], 1.0);

    // The target starts with another shape (5 x 1), so assignment has to replace its dimensions as
    // well as its values.
    DenseMatrix c(5, 1, 0.0);
    c = a;
    ASSERT_EQ(c.rows(), 2);
    ASSERT_EQ(c.cols(), 2);
    c[1][1] = -3.0;
    EXPECT_EQ(a[1][1], 1.0);
    EXPECT_EQ(c[0][0], 1.0);

    DenseMatrix& self = a;
    a = self;
    EXPECT_EQ(a[1][0], 1.0);
}

TEST(DenseMatrixTest, ResizeKeepsContentsOnlyWhenSizesAreUnchanged)
{
    DenseMatrix m(2, 3, 4.0);
    m.resize(2, 3);
    EXPECT_EQ(m[1][2], 4.0);
    m.resize(3, 2);
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.cols(), 2);
    m[2][1] = 1.0; // storage of the new shape exists
    EXPECT_EQ(m[2][1], 1.0);
}

TEST(DenseMatrixTest, EmptyShapesHoldNoStorage)
{
    const DenseMatrix none;
    EXPECT_EQ(none.rows(), 0);
    EXPECT_EQ(none.cols(), 0);
    const DenseMatrix noColumns(3, 0, 1.0);
    EXPECT_EQ(noColumns.rows(), 3);
    EXPECT_EQ(noColumns.cols(), 0);
    // With no columns there is nothing to point at, so a row is null while the row count stays 3.
    EXPECT_EQ(noColumns[0], nullptr);
    const DenseMatrix copy(noColumns);
    EXPECT_EQ(copy.rows(), 3);
    EXPECT_EQ(copy.cols(), 0);
}
