/*
 * Factors a copy of the matrix once in the constructor and then solves for as many right-hand
 * sides as needed. The row exchanges are recorded in indx, and solve() replays them on the
 * right-hand side while it substitutes forward, then substitutes backward. The matrix version of
 * solve() and inverse() are built on the vector version.
 */
#include "numerics/linalg/LUdcmp.h"

#include "numerics/linalg/NRError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace NR3 {

namespace {
const double tinyPivot = 1.0e-40;
}

LUdcmp::LUdcmp(const DenseMatrix& a) : n(std::max(a.rows(), 0)), lu(a), indx(n), d(1.0)
{
    if (a.cols() != a.rows())
        throw NRError(ErrorText::luNotSquare, 1);
    std::vector<double> scale(n);
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            big = std::max(big, std::abs(lu[i][j]));
        if (big == 0.0)
            throw NRError(ErrorText::singularMatrixInLU, 1);
        // Pivots are compared relative to the largest element of their row. For rows (2, 2000) and
        // (1, 1) the scores are 0.001 and 1, so the second row becomes the pivot although 2 is
        // larger than 1.
        scale[i] = 1.0 / big;
    }
    for (int k = 0; k < n; ++k) {
        double big = 0.0;
        int imax = k;
        for (int i = k; i < n; ++i) {
            const double score = scale[i] * std::abs(lu[i][k]);
            if (score > big) {
                big = score;
                imax = i;
            }
        }
        if (imax != k) {
            for (int j = 0; j < n; ++j)
                std::swap(lu[imax][j], lu[k][j]);
            d = -d;
            // One direction is enough, since scale[k] is not read again after step k.
            scale[imax] = scale[k];
        }
        indx[k] = imax;
        if (lu[k][k] == 0.0)
            lu[k][k] = tinyPivot;
        for (int i = k + 1; i < n; ++i) {
            // The multiplier takes the place of the element it eliminates and so becomes the entry
            // of L.
            const double factor = lu[i][k] /= lu[k][k];
            for (int j = k + 1; j < n; ++j)
                lu[i][j] -= factor * lu[k][j];
        }
    }
}

void LUdcmp::solve(const std::vector<double>& b, std::vector<double>& x) const
{
    if (static_cast<int>(b.size()) != n || static_cast<int>(x.size()) != n)
        throw NRError(ErrorText::luSolveBadSizes, 1);
    if (&x != &b)
        x = b;
    // Forward substitution in permuted order; leading zeros of b are skipped.
    int ii = 0;
    // ii is the one-based position of the first nonzero value, 0 until one is found. Without
    // exchanges, b = (0, 0, 5, 1) sets ii to 3 at i = 2, and row 3 then sums over j = 2 alone.
    for (int i = 0; i < n; ++i) {
        const int ip = indx[i];
        double sum = x[ip];
        x[ip] = x[i];
        if (ii != 0) {
            for (int j = ii - 1; j < i; ++j)
                sum -= lu[i][j] * x[j];
        } else if (sum != 0.0) {
            ii = i + 1;
        }
        x[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (int j = i + 1; j < n; ++j)
            sum -= lu[i][j] * x[j];
        x[i] = sum / lu[i][i];
    }
}

void LUdcmp::solve(const DenseMatrix& b, DenseMatrix& x) const
{
    if (b.rows() != n || x.rows() != n || b.cols() != x.cols())
        throw NRError(ErrorText::luSolveBadSizes, 1);
    std::vector<double> column(n);
    for (int j = 0; j < b.cols(); ++j) {
        for (int i = 0; i < n; ++i)
            column[i] = b[i][j];
        // Works on a copy of one column and writes back only that column, which is what allows b
        // and x to be the same matrix.
        solve(column, column);
        for (int i = 0; i < n; ++i)
            x[i][j] = column[i];
    }
}

void LUdcmp::inverse(DenseMatrix& ainv) const
{
    ainv.resize(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            ainv[i][j] = 0.0;
        ainv[i][i] = 1.0;
    }
    solve(ainv, ainv);
}

} // namespace NR3
