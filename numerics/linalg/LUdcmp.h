#pragma once

#include "numerics/linalg/DenseMatrix.h"

#include <vector>

namespace NR3 {

// LU decomposition of a square matrix by Crout's method with implicit scaled partial pivoting.
// A zero row throws; a zero pivot met later is replaced by 1e-40, so a singular matrix without a
// zero row decomposes and its inverse holds huge values: test the rank first (SVD) where that
// matters.
struct LUdcmp {
    int n;                 // order
    DenseMatrix lu;        // L below the diagonal (unit diagonal implied), U on and above it
    std::vector<int> indx; // indx[k]: the row exchanged with row k at step k
    double d;              // +1 or -1: parity of the row exchanges

    explicit LUdcmp(const DenseMatrix& a);

    // Solves A x = b; x and b may be the same vector.
    void solve(const std::vector<double>& b, std::vector<double>& x) const;
    // Solves A X = B column by column; X and B may be the same matrix.
    void solve(const DenseMatrix& b, DenseMatrix& x) const;
    // ainv = A^-1 (resized to n x n).
    void inverse(DenseMatrix& ainv) const;
};

} // namespace NR3
