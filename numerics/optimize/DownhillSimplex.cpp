/*
 * Minimises a function of several variables without derivatives by moving a simplex downhill.
 * minimize builds the starting vertices and hands them to run, which in each cycle ranks the
 * vertices, tests for convergence and replaces the worst one through tryPoint, or shrinks the
 * simplex towards the best. The two share the vertices p, their values y, the index ihi_ and the
 * coordinate sums psum_, which must stay in step with one another.
 */
#include "numerics/optimize/DownhillSimplex.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CancelFlag.h"
#include "numerics/optimize/Func.h"
#include "numerics/optimize/OptimizeErrorText.h"

#include <cmath>
#include <utility>

namespace zor {

std::vector<double> DownhillSimplex::minimize(const std::vector<double>& start,
                                              const std::vector<double>& steps, Func& func, int cap,
                                              int* counter, const std::atomic<bool>* cancel)
{
    const int n = static_cast<int>(start.size());
    bool spans = false;
    // The comparison is made on the rounded sum, so a nonzero step can still count as none: 1e20 +
    // 1 equals 1e20. An empty start also ends in the exception.
    for (int i = 0; i < n; ++i)
        spans = spans || start[i] + steps[i] != start[i];
    if (!spans)
        throw NR3::NRError(NR3::ErrorText::simplexStepTooSmall, 1);

    NR3::DenseMatrix vertices(n + 1, n);
    for (int i = 0; i < n + 1; ++i) {
        for (int j = 0; j < n; ++j)
            vertices[i][j] = start[j];
        if (i != 0)
            vertices[i][i - 1] += steps[i - 1];
    }
    return run(vertices, func, cap, counter, cancel);
}

std::vector<double> DownhillSimplex::run(const NR3::DenseMatrix& vertices, Func& func, int cap,
                                         int* counter, const std::atomic<bool>* cancel)
{
    const double tiny = 1.0e-10;
    mpts = vertices.rows();
    ndim = vertices.cols();
    p = vertices;
    y.assign(mpts, 0.0);
    std::vector<double> x(ndim);
    for (int i = 0; i < mpts; ++i) {
        for (int j = 0; j < ndim; ++j)
            x[j] = p[i][j];
        y[i] = func.value(x);
    }
    *counter = 0;
    psum_.assign(ndim, 0.0);
    ptry_.assign(ndim, 0.0);
    for (int j = 0; j < ndim; ++j)
        for (int i = 0; i < mpts; ++i)
            psum_[j] += p[i][j];

    if (isCanceled(cancel))
        return lowestVertex();
    for (;;) {
        int ilo = 0;
        int inhi = 0;
        // Ranking starts from the first two vertices, so the simplex needs at least two.
        if (y[0] > y[1]) {
            ihi_ = 0;
            inhi = 1;
        } else {
            ihi_ = 1;
            inhi = 0;
        }
        for (int i = 0; i < mpts; ++i) {
            if (y[i] <= y[ilo])
                ilo = i;
            if (y[i] > y[ihi_]) {
                inhi = ihi_;
                ihi_ = i;
            } else if (y[i] > y[inhi] && i != ihi_) {
                inhi = i;
            }
        }
        // Values 3 and 1 give 2 * 2 / 4 = 1; tiny avoids 0/0 when both are 0.
        const double rtol =
            2.0 * std::fabs(y[ihi_] - y[ilo]) / (std::fabs(y[ihi_]) + std::fabs(y[ilo]) + tiny);
        if (rtol < ftol) {
            std::swap(y[0], y[ilo]);
            for (int j = 0; j < ndim; ++j)
                std::swap(p[0][j], p[ilo][j]);
            fmin = y[0];
            return row(0);
        }
        if (*counter >= cap)
            throw NR3::NRError(NR3::ErrorText::maximumIterationsExceeded, 0);
        if (isCanceled(cancel))
            return lowestVertex();

        *counter += 2;
        double ytry = tryPoint(func, -1.0);
        if (ytry <= y[ilo]) {
            tryPoint(func, 2.0);
        } else if (ytry >= y[inhi]) {
            // The reflection may already have replaced the worst vertex, so ysave is the better of
            // the old and reflected values. A contraction that does not beat it triggers the
            // shrink.
            const double ysave = y[ihi_];
            ytry = tryPoint(func, 0.5);
            if (ytry >= ysave) {
                for (int i = 0; i < mpts; ++i) {
                    if (i == ilo)
                        continue;
                    // psum_ serves here as scratch space for the vertex being evaluated, which is
                    // why the sums are rebuilt after the loop.
                    for (int j = 0; j < ndim; ++j)
                        p[i][j] = psum_[j] = 0.5 * (p[i][j] + p[ilo][j]);
                    y[i] = func.value(psum_);
                }
                *counter += ndim;
                for (int j = 0; j < ndim; ++j) {
                    psum_[j] = 0.0;
                    for (int i = 0; i < mpts; ++i)
                        psum_[j] += p[i][j];
                }
            }
        } else {
            // Two evaluations were counted in advance, but the reflection alone was enough, so one
            // is taken back.
            --*counter;
        }
        if (isCanceled(cancel))
            return lowestVertex();
    }
}

// Moves the worst vertex through the face opposite it by factor; the trial replaces the vertex
// when it is better.
double DownhillSimplex::tryPoint(Func& func, double factor)
{
    // psum_ includes the worst vertex, and fac2 removes its share. With ndim 2 and factor -1, fac1
    // is 1 and fac2 is 2, giving the sum of the other two vertices minus the worst: its mirror
    // image through their midpoint.
    const double fac1 = (1.0 - factor) / ndim;
    const double fac2 = fac1 - factor;
    for (int j = 0; j < ndim; ++j)
        ptry_[j] = psum_[j] * fac1 - p[ihi_][j] * fac2;
    const double ytry = func.value(ptry_);
    if (ytry < y[ihi_]) {
        y[ihi_] = ytry;
        for (int j = 0; j < ndim; ++j) {
            // The sum has to be adjusted before the old coordinate is overwritten.
            psum_[j] += ptry_[j] - p[ihi_][j];
            p[ihi_][j] = ptry_[j];
        }
    }
    return ytry;
}

std::vector<double> DownhillSimplex::lowestVertex() const
{
    int best = 0;
    for (int i = 1; i < mpts; ++i)
        if (y[i] < y[best])
            best = i;
    return row(best);
}

std::vector<double> DownhillSimplex::row(int i) const
{
    return std::vector<double>(p[i], p[i] + ndim);
}

} // namespace zor
