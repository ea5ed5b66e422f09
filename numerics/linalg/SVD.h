#pragma once

#include "numerics/linalg/DenseMatrix.h"

#include <vector>

namespace NR3 {

// Singular value decomposition A = U diag(w) V^T of an m x n matrix (Golub-Reinsch), with the
// singular values sorted into non-increasing order.
struct SVD {
    int m, n;
    DenseMatrix u;         // m x n: starts as A, ends as U
    DenseMatrix v;         // n x n
    std::vector<double> w; // n singular values, non-negative, non-increasing
    double eps;            // 2^-52, the spacing of doubles at 1
    double tsh;            // threshold of the last rank call; the default after construction

    explicit SVD(const DenseMatrix& a);

    // Number of singular values strictly above thresh, or above the default threshold
    // 0.5 sqrt(m + n + 1) w[0] eps when thresh is negative. The threshold used is kept in tsh.
    int rank(double thresh = -1.0);

private:
    void decompose();
    void reorder();
    double defaultThreshold() const;
};

} // namespace NR3
