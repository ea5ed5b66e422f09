#pragma once

#include <QVector>

#include <utility>

namespace zor {

// (mean, variance with divisor n - 1), summed in extended precision in one pass. n = 0 gives
// not-a-number for both, n = 1 a not-a-number variance.
std::pair<double, double> meanAndVariance(const QVector<double>& values);

// Sample covariance with divisor n - 1, n = the size of x. Not-a-number when the sizes differ
// or n < 2.
double covariance(const QVector<double>& x, const QVector<double>& y);

} // namespace zor
