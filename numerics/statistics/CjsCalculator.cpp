/*
 * Computes survival and detection estimates with their variances from the counts of a StatisticsI.
 * The constructor fills the tables with default values and calls computeGroup once per group. That
 * method reads the four counts, forms the ratios rho and q, derives the estimates from them, and
 * then builds the covariances, which the product and cumulative variances reuse. The order of
 * these blocks therefore matters.
 */
#include "numerics/statistics/CjsCalculator.h"

#include "numerics/statistics/StatisticsI.h"

#include <vector>

namespace zor {

namespace {

const double notAvailable = -1.0;

// 1/count in double precision: a zero count gives infinity, never an integer division.
double inverse(int count)
{
    return 1.0 / static_cast<double>(count);
}

double square(double x)
{
    return x * x;
}

double ratio(int numerator, int denominator)
{
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

} // namespace

CjsCalculator::CjsCalculator(const StatisticsI& statistics)
    : groups(statistics.groupCount()), occasions(statistics.occasionCount()),
      survival(groups, occasions + 1, notAvailable), detection(groups, occasions + 1, notAvailable),
      lambda(groups, notAvailable), productSurvival(groups, 1.0),
      survivalCovariance(groups, Matrix<double>(occasions + 1, occasions + 1, 0.0)),
      detectionCovariance(groups, Matrix<double>(occasions + 1, occasions + 1, 0.0)),
      lambdaVariance(groups, notAvailable),
      survivalDetectionCovariance(groups, Matrix<double>(occasions, occasions, 0.0)),
      productSurvivalVariance(groups, 0.0), cumulativeSurvival(groups, occasions, notAvailable),
      cumulativeSurvivalVariance(groups, occasions, notAvailable)
{
    if (occasions < 1)
        return;
    for (int g = 0; g < groups; ++g)
        computeGroup(statistics, g);
}

void CjsCalculator::computeGroup(const StatisticsI& statistics, int g)
{
    const int K = occasions;
    std::vector<int> R(K), r(K), m(K), z(K);
    for (int j = 0; j < K; ++j) {
        R[j] = statistics.released(g, j);
        r[j] = statistics.releasedRedetected(g, j);
        m[j] = statistics.redetected(g, j);
        z[j] = statistics.missedRedetectedLater(g, j);
    }

    // Working vectors.
    std::vector<double> rho(K + 1), mz(K, 0.0), q(K + 1);
    for (int j = 0; j < K; ++j)
        rho[j] = ratio(r[j], R[j]);
    rho[K] = 1.0;
    q[0] = 0.0;
    for (int j = 1; j < K; ++j) {
        mz[j] = static_cast<double>(m[j] + z[j]);
        q[j] = static_cast<double>(m[j]) / mz[j];
    }
    q[K] = 1.0;

    // Estimates.
    std::vector<double> S(K + 1, 0.0), P(K + 1, 0.0);
    for (int i = 1; i < K; ++i) {
        // With r/R of 60/100 at the previous occasion and 0.5 at this one, m 40 and z 20 give q
        // 2/3. The bracket is 2/3 + 2/3 = 4/3, so S is 0.8 and P is 0.5.
        S[i] = rho[i - 1] * (q[i] + (1.0 - q[i]) / rho[i]);
        // The limits are set directly: with z 0 and no redetections from this occasion, the
        // general formula would divide 0 by 0.
        if (q[i] == 0.0)
            P[i] = 0.0;
        else if (z[i] == 0)
            P[i] = 1.0;
        else
            P[i] = q[i] / (q[i] + (1.0 - q[i]) / rho[i]);
        survival(g, i) = S[i];
        detection(g, i) = P[i];
        productSurvival[g] *= S[i];
    }
    const double lam = ratio(r[K - 1], R[K - 1]);
    lambda[g] = lam;

    // Survival covariance: S_1 .. S_(K-1), then lambda at K.
    Matrix<double>& sCov = survivalCovariance[g];
    for (int i = 1; i < K; ++i) {
        const double oneMinusP = 1.0 - P[i];
        // The three terms carry the sampling variation of rho[i-1], rho[i] and q[i], in that
        // order.
        sCov(i, i) = square(S[i]) * ((inverse(r[i - 1]) - inverse(R[i - 1])) +
                                     (inverse(r[i]) - inverse(R[i])) * square(oneMinusP) +
                                     P[i] * oneMinusP * square(1.0 - rho[i]) / (rho[i] * mz[i]));
        if (i < K - 1) {
            // rho[i] divides in S_i but multiplies in S_(i+1), hence the negative sign. Survivals
            // further apart share no ratio and keep covariance 0.
            sCov(i, i + 1) = -S[i] * S[i + 1] * oneMinusP * (inverse(r[i]) - inverse(R[i]));
            sCov(i + 1, i) = sCov(i, i + 1);
        } else {
            // The last survival is paired with lambda instead. Cell (K, K) stays 0; the variance
            // of lambda is kept in lambdaVariance.
            sCov(K - 1, K) = -lam * S[K - 1] * oneMinusP * (inverse(r[K - 1]) - inverse(R[K - 1]));
            sCov(K, K - 1) = sCov(K - 1, K);
        }
    }

    // Detection covariance.
    Matrix<double>& pCov = detectionCovariance[g];
    for (int i = 1; i < K; ++i) {
        // With m or z at 0 the inverse would be infinite, so the variance stays 0.
        if (m[i] > 0 && z[i] > 0) {
            pCov(i, i) = square(P[i]) * square(1.0 - P[i]) *
                         (inverse(r[i]) - inverse(R[i]) + inverse(m[i]) + inverse(z[i]));
        }
    }
    if (K >= 2) {
        pCov(K - 1, K) =
            -lam * P[K - 1] * (1.0 - P[K - 1]) * (inverse(r[K - 1]) - inverse(R[K - 1]));
        pCov(K, K - 1) = pCov(K - 1, K);
    }

    // Survival-detection covariance.
    Matrix<double>& spCov = survivalDetectionCovariance[g];
    for (int i = 1; i < K; ++i) {
        if (z[i] > 0) {
            spCov(i, i) = -S[i] * P[i] * square(1.0 - P[i]) *
                          ((1.0 - ratio(r[i], R[i])) / z[i] + inverse(r[i]) - inverse(R[i]));
        }
        if (i >= 2) {
            // rho[i-1] raises both S_i and P_(i-1), so this covariance is positive. The table is
            // not symmetric: rows are survivals, columns detections.
            spCov(i, i - 1) =
                S[i] * P[i - 1] * (1.0 - P[i - 1]) * (inverse(r[i - 1]) - inverse(R[i - 1]));
        }
    }

    // Variance of the product of all survivals (delta method); d_i leaves S_i out.
    std::vector<double> d(K, 1.0);
    // Multiplies the other factors instead of dividing the product by S_i, so a survival of 0 does
    // no harm here.
    for (int i = 1; i < K; ++i)
        for (int j = 1; j < K; ++j)
            if (j != i)
                d[i] *= S[j];
    for (int i = 1; i < K; ++i)
        for (int j = 1; j < K; ++j)
            productSurvivalVariance[g] += d[i] * d[j] * sCov(i, j);

    // The binomial variance in another form: R 50 and r 25 give 0.25 * (0.04 - 0.02) = 0.005, the
    // same as 0.5 * 0.5 / 50.
    lambdaVariance[g] = square(lam) * (inverse(r[K - 1]) - inverse(R[K - 1]));

    // Cumulative survival from the release to each occasion.
    if (K >= 2) {
        double cumulative = 1.0;
        for (int c = 1; c < K; ++c) {
            cumulative *= S[c];
            double sum = 0.0;
            for (int j = 1; j <= c; ++j) {
                // Sums relative covariances, scaled back by the squared product below. For S_1 0.8
                // and S_2 0.5 the terms at c = 2 are divided by 0.64, 0.25 and 0.4, and the sum is
                // multiplied by 0.16.
                sum += sCov(j, j) / square(S[j]);
                for (int k = j + 1; k <= c; ++k)
                    sum += 2.0 * sCov(j, k) / (S[j] * S[k]);
            }
            cumulativeSurvival(g, c) = cumulative;
            cumulativeSurvivalVariance(g, c) = square(cumulative) * sum;
        }
    }
}

} // namespace zor
