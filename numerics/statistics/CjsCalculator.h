#pragma once

#include "numerics/statistics/Matrix.h"

#include <QVector>

namespace zor {

class StatisticsI;

// Closed-form Cormack-Jolly-Seber estimates of one set of capture-history statistics, per
// release group g, with K = occasionCount: survival S_i of reach i and detection P_i at occasion
// i for i = 1 .. K-1, lambda (last reach survival times last detection), their (co)variances and
// the cumulative survival. Filled completely by the constructor, read-only afterwards.
// Cells that carry no estimate (columns 0 and K of survival and detection, column 0 of the
// cumulative tables, and every estimate cell when K < 1) hold -1.0, "not available". Zero counts
// in a denominator give infinity or not-a-number, as the formulas do.
struct CjsCalculator {
    int groups;
    int occasions;
    Matrix<double> survival;                             // G x (K+1), cell (g, i) = S_i
    Matrix<double> detection;                            // G x (K+1), cell (g, i) = P_i
    QVector<double> lambda;                              // per group
    QVector<double> productSurvival;                     // S_1 ... S_(K-1)
    QVector<Matrix<double>> survivalCovariance;          // (K+1) x (K+1): S_1 .. S_(K-1), lambda
    QVector<Matrix<double>> detectionCovariance;         // (K+1) x (K+1): P_1 .. P_(K-1), lambda
    QVector<double> lambdaVariance;                      // per group
    QVector<Matrix<double>> survivalDetectionCovariance; // K x K: cell (i, j) = cov(S_i, P_j)
    QVector<double> productSurvivalVariance;             // delta method
    Matrix<double> cumulativeSurvival;                   // G x K, cell (g, c) = S_1 ... S_c
    Matrix<double> cumulativeSurvivalVariance;           // G x K

    explicit CjsCalculator(const StatisticsI& statistics);

private:
    void computeGroup(const StatisticsI& statistics, int g);
};

} // namespace zor
