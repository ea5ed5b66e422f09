/*
 * Checks the shape, the row-major storage and the copying of Matrix, including matrices without
 * elements, where data must be null.
 */
#include "numerics/statistics/Matrix.h"

#include <gtest/gtest.h>

#include <QVector>

using zor::Matrix;

TEST(MatrixTest, DefaultStateIsEmpty)
{
    const Matrix<double> m;
    EXPECT_EQ(m.rows, 0);
    EXPECT_EQ(m.cols, 0);
    EXPECT_EQ(m.data, nullptr);
    // QVector default-constructs its elements, so a matrix has to be usable without a size.
    const QVector<Matrix<double>> covariances(3);
    for (const Matrix<double>& c : covariances)
        EXPECT_EQ(c.data, nullptr);
}

TEST(MatrixTest, FillsRowMajor)
{
    Matrix<int> m(2, 3, 7);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.data[i], 7);
    // The element at (row, col) lies at col + row * cols, so (1, 2) of a 2 x 3 matrix is element
    // 5.
    m.data[2 + 1 * 3] = 5;
    EXPECT_EQ(m(1, 2), 5);
    m(0, 1) = -1;
    EXPECT_EQ(m.data[1], -1);
}

TEST(MatrixTest, ZeroDimensionKeepsBothSizesWithoutStorage)
{
    const Matrix<double> m(0, 5, 1.0);
    EXPECT_EQ(m.rows, 0);
    EXPECT_EQ(m.cols, 5);
    EXPECT_EQ(m.data, nullptr);
    const Matrix<double> copy(m);
    EXPECT_EQ(copy.rows, 0);
    EXPECT_EQ(copy.cols, 5);
    EXPECT_EQ(copy.data, nullptr);
    Matrix<double> assigned(2, 2, 1.0);
    // Assigning an empty shape must also give up the 2 x 2 storage the target had.
    assigned = Matrix<double>(3, 0, 0.0);
    EXPECT_EQ(assigned.rows, 3);
    EXPECT_EQ(assigned.cols, 0);
    EXPECT_EQ(assigned.data, nullptr);
}

TEST(MatrixTest, AssignmentChangesShapeAndCopiesDeeply)
{
    Matrix<double> source(2, 3, 0.0);
    for (int i = 0; i < 6; ++i)
        source.data[i] = i * 1.5;
    Matrix<double> target(4, 4, 9.0);
    target = source;
    ASSERT_EQ(target.rows, 2);
    ASSERT_EQ(target.cols, 3);
    EXPECT_NE(target.data, source.data);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(target.data[i], i * 1.5);
    target.data[4] = -8.0;
    // Element 4 was set to 4 x 1.5 = 6; a shared buffer would show the -8 here.
    EXPECT_EQ(source.data[4], 6.0);

    Matrix<double> copy(source);
    EXPECT_NE(copy.data, source.data);
    copy.data[0] = 100.0;
    EXPECT_EQ(source.data[0], 0.0);
}

TEST(MatrixTest, SelfAssignmentKeepsElements)
{
    Matrix<int> m(2, 2, 3);
    m.data[3] = 4;
    const int* storage = m.data;
    Matrix<int>& alias = m;
    m = alias;
    // The same pointer shows that the storage was neither freed nor replaced; freeing it before
    // copying would lose the elements.
    EXPECT_EQ(m.data, storage);
    EXPECT_EQ(m.data[0], 3);
    EXPECT_EQ(m.data[3], 4);
}
