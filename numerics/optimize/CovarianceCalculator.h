#pragma once

#include "numerics/statistics/Matrix.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace zor {

class Func;

// The covariance of the parameters at an optimum: the inverse of the numerical Hessian of the
// objective (central differences with a relative step), after a rank test.
class CovarianceCalculator {
public:
    // cancel is read while the Hessian is computed; step is relative to each parameter.
    CovarianceCalculator(const std::atomic<bool>* cancel, double step);
    ~CovarianceCalculator();

    // x is the optimum; cov, sized n x n by the caller, receives the covariance; hessianOut,
    // when given, a copy of the Hessian. A Hessian that is not of full rank fails with "Singular
    // Hessian in calculating covariance matrix": with ok given, *ok becomes false and message()
    // holds the text (linear-algebra failures leave the message empty); without it
    // NR3::NRError is thrown. A cancelled computation writes neither cov nor hessianOut.
    void covariance(Func& func, const std::vector<double>& x, Matrix<double>& cov,
                    Matrix<double>* hessianOut = nullptr, bool* ok = nullptr);

    QString message() const { return message_; }

private:
    // Returns false when cancelled.
    bool computeHessian(Func& func, const std::vector<double>& x);
    void invertHessianInto(Matrix<double>& cov) const;

    const std::atomic<bool>* cancel_;
    double step_;
    std::unique_ptr<Matrix<double>> hessian_; // only while a computation runs, or cancelled
    QString message_;
};

} // namespace zor
