/*
 * Builds small matrices and does plain, loop-by-loop arithmetic on them, so that tests can form an
 * expected result and measure how far another matrix lies from it.
 */
#pragma once

#include "numerics/linalg/DenseMatrix.h"

#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace testutil {

inline NR3::DenseMatrix fromRows(std::initializer_list<std::initializer_list<double>> rows)
{
    // The first row sets the width, so every row needs the same length. An empty list gives a 0 by
    // 0 matrix without touching begin().
    const int cols = rows.size() == 0 ? 0 : static_cast<int>(rows.begin()->size());
    NR3::DenseMatrix m(static_cast<int>(rows.size()), cols);
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (double value : row)
            m[i][j++] = value;
        ++i;
    }
    return m;
}

inline NR3::DenseMatrix product(const NR3::DenseMatrix& a, const NR3::DenseMatrix& b)
{
    // Starts at zero because the loop adds into each cell. a.cols() must equal b.rows(): 2x3 times
    // 3x4 gives 2x4.
    NR3::DenseMatrix c(a.rows(), b.cols(), 0.0);
    for (int i = 0; i < a.rows(); ++i)
        for (int j = 0; j < b.cols(); ++j)
            for (int k = 0; k < a.cols(); ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

inline NR3::DenseMatrix transpose(const NR3::DenseMatrix& a)
{
    NR3::DenseMatrix t(a.cols(), a.rows());
    for (int i = 0; i < a.rows(); ++i)
        for (int j = 0; j < a.cols(); ++j)
            t[j][i] = a[i][j];
    return t;
}

// Walks the shape of a, so b must have the same one. Empty matrices give 0.
inline double maxAbsDifference(const NR3::DenseMatrix& a, const NR3::DenseMatrix& b)
{
    double worst = 0.0;
    for (int i = 0; i < a.rows(); ++i)
        for (int j = 0; j < a.cols(); ++j)
            worst = std::max(worst, std::abs(a[i][j] - b[i][j]));
    return worst;
}

inline NR3::DenseMatrix identity(int n)
{
    NR3::DenseMatrix m(n, n, 0.0);
    for (int i = 0; i < n; ++i)
        m[i][i] = 1.0;
    return m;
}

inline NR3::DenseMatrix randomMatrix(int rows, int cols, unsigned seed)
{
    // The fixed seed and the row-by-row filling make a matrix repeatable from run to run.
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    NR3::DenseMatrix m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m[i][j] = uniform(engine);
    return m;
}

} // namespace testutil
