/*
 * Computes mean, variance and covariance from plain running sums, each in one pass over the
 * values. Samples that are too short are not tested for: their floating-point divisions 0 / 0 give
 * the not-a-number results.
 */
#include "numerics/statistics/SampleStatistics.h"

#include <limits>

namespace zor {

std::pair<double, double> meanAndVariance(const QVector<double>& values)
{
    long double sum = 0.0L;
    long double sumOfSquares = 0.0L;
    for (double value : values) {
        sum += value;
        sumOfSquares += static_cast<long double>(value) * value;
    }
    const long double n = values.size();
    const long double mean = sum / n;
    // For 1, 2, 3 the sum is 6 and the sum of squares 14, so the variance is (14 - 36 / 3) / 2 =
    // 1.
    const long double variance = (sumOfSquares - sum * sum / n) / (n - 1.0L);
    return {static_cast<double>(mean), static_cast<double>(variance)};
}

double covariance(const QVector<double>& x, const QVector<double>& y)
{
    if (y.size() != x.size())
        return std::numeric_limits<double>::quiet_NaN();
    const int n = x.size();
    double sumXY = 0.0;
    double sumX = 0.0;
    double sumY = 0.0;
    for (int i = 0; i < n; ++i) {
        sumXY += x[i] * y[i];
        sumX += x[i];
        sumY += y[i];
    }
    return (sumXY - sumX * sumY / n) / (n - 1);
}

} // namespace zor
