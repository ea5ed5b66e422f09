/*
 * Turns the curvature of an objective at its optimum into a covariance matrix. computeHessian
 * fills hessian_ from second differences, a singular value decomposition decides whether it can be
 * inverted, and invertHessianInto writes the inverse to the caller's matrix. hessian_ carries the
 * data between these steps, so their order is fixed. Failures surface as exceptions that
 * covariance either passes on or turns into the ok flag.
 */
#include "numerics/optimize/CovarianceCalculator.h"

#include "numerics/linalg/DenseMatrix.h"
#include "numerics/linalg/LUdcmp.h"
#include "numerics/linalg/NRError.h"
#include "numerics/linalg/SVD.h"
#include "numerics/optimize/CancelFlag.h"
#include "numerics/optimize/Func.h"

namespace zor {

namespace {

NR3::DenseMatrix toDense(const Matrix<double>& m)
{
    NR3::DenseMatrix dense(m.rows, m.cols);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            dense[r][c] = m(r, c);
    return dense;
}

} // namespace

CovarianceCalculator::CovarianceCalculator(const std::atomic<bool>* cancel, double step)
    : cancel_(cancel), step_(step)
{
}

CovarianceCalculator::~CovarianceCalculator() = default;

void CovarianceCalculator::covariance(Func& func, const std::vector<double>& x, Matrix<double>& cov,
                                      Matrix<double>* hessianOut, bool* ok)
{
    // Copying cov is what gives hessian_ its size, so cov must already be n x n here.
    hessian_ = std::make_unique<Matrix<double>>(cov);
    message_.clear();
    if (ok)
        *ok = true;
    try {
        // Cancelling leaves *ok true, so a caller has to look at its own cancel flag to tell this
        // exit from success.
        if (!computeHessian(func, x) || isCanceled(cancel_))
            return;
        if (hessianOut)
            *hessianOut = *hessian_;
        if (x.empty()) {
            hessian_.reset();
            return;
        }

        NR3::SVD svd(toDense(*hessian_));
        if (svd.rank(-1.0) < hessian_->cols) {
            hessian_.reset();
            if (ok) {
                *ok = false;
                message_ = QString::fromLatin1(NR3::ErrorText::singularHessian);
                return;
            }
            throw NR3::NRError(NR3::ErrorText::singularHessian, 1);
        }
        invertHessianInto(cov);
        hessian_.reset();
    } catch (const NR3::NRError&) {
        // The singular case thrown above without ok also arrives here and is rethrown; with ok
        // given, only errors from the linear algebra do.
        hessian_.reset();
        if (!ok)
            throw;
        *ok = false;
    }
}

// Central differences: 1 + 2 n^2 evaluations. A parameter at 0 gets a zero step, which makes
// its row and column 0/0 and the computation fail.
bool CovarianceCalculator::computeHessian(Func& func, const std::vector<double>& x)
{
    Matrix<double>& h = *hessian_;
    const int n = static_cast<int>(x.size());
    const double f0 = func.value(x);
    std::vector<double> xp = x;
    for (int i = 0; i < n; ++i) {
        // The step scales with the parameter: step_ 0.01 and x[i] = 2 evaluate at 2.02 and 1.98.
        const double hi = step_ * x[i];
        for (int j = 0; j <= i; ++j) {
            if (isCanceled(cancel_))
                return false;
            if (j == i) {
                xp[i] = x[i] + hi;
                const double fPlus = func.value(xp);
                xp[i] = x[i] - hi;
                const double fMinus = func.value(xp);
                h(i, i) = (fPlus - 2.0 * f0 + fMinus) / (hi * hi);
            } else {
                const double hj = step_ * x[j];
                // The four corners are visited so that one coordinate changes at a time: ++, +-,
                // --, -+.
                xp[i] = x[i] + hi;
                xp[j] = x[j] + hj;
                const double fpp = func.value(xp);
                xp[j] = x[j] - hj;
                const double fpm = func.value(xp);
                xp[i] = x[i] - hi;
                const double fmm = func.value(xp);
                xp[j] = x[j] + hj;
                const double fmp = func.value(xp);
                h(i, j) = (fpp - fmp - fpm + fmm) / (4.0 * hi * hj);
                h(j, i) = h(i, j);
            }
            // Both coordinates are reset from x, not by subtracting the step, so no rounding error
            // builds up in later entries.
            xp[i] = x[i];
            xp[j] = x[j];
        }
    }
    return true;
}

// Needs a filled hessian_ that has passed the rank test.
void CovarianceCalculator::invertHessianInto(Matrix<double>& cov) const
{
    const NR3::LUdcmp lu(toDense(*hessian_));
    NR3::DenseMatrix inverse;
    lu.inverse(inverse);
    for (int r = 0; r < cov.rows; ++r)
        for (int c = 0; c < cov.cols; ++c)
            cov(r, c) = inverse[r][c];
}

} // namespace zor
