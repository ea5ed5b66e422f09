/*
 * Runs the minimisation over one shared work vector. minimize sizes the buffers and fixes the
 * parameter scales, then fletch repeats three steps: a direction from solveDirection, a line
 * search along it and, after an accepted step, a new gradient with rank-one changes to the
 * factors. The start of w_ must hold the current point before a gradient is taken. The direction
 * and the update vector share storage, so everything needed from the direction is computed before
 * an update begins.
 */
#include "numerics/optimize/FletchMinimizer.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CancelFlag.h"
#include "numerics/optimize/Func.h"
#include "numerics/optimize/OptimizeErrorText.h"

#include <algorithm>
#include <cmath>

namespace zor {

namespace {

// Both limits are compared with the evaluations of the whole run, gradients included, not with
// those of one line search.
const int extrapolationEvaluationCap = 100000;
const int halvingEvaluationCap = 1000000;

} // namespace

FletchMinimizer::Result FletchMinimizer::minimize(Func& func, std::vector<double>& x,
                                                  const std::atomic<bool>* cancelFlag,
                                                  int* iterations)
{
    n_ = static_cast<int>(x.size());
    scale_.assign(n_, 0.0);
    for (int i = 0; i < n_; ++i) {
        const double magnitude = std::fabs(x[i]);
        // Rounds down to a power of ten: 250 gives 100, so a stepSize of 1e-6 makes h 1e-4. The
        // fixed 0.5 below 1 gives a parameter of 0 a usable step.
        scale_[i] = magnitude < 1.0 ? 0.5 : std::pow(10.0, std::floor(std::log10(magnitude)));
        // A step that leaves its parameter unchanged gives a 0/0 gradient, and the run would
        // stop at once as if it had converged.
        const double h = scale_[i] * stepSize;
        if (!std::isfinite(h) || x[i] + h == x[i])
            throw NR3::NRError(NR3::ErrorText::fletchStepTooSmall, 1);
    }
    g_.assign(n_, 0.0);
    // For n_ = 3 the six elements are D0, L10, L20, D1, L21, D2, and factorIndex gives 0, 3 and 5
    // for the diagonal.
    factors_.assign(n_ * (n_ + 1) / 2, 0.0);
    w_.assign(4 * n_, 0.0);
    f = func.value(x);
    cancel = cancelFlag;
    return fletch(func, x, iterations);
}

FletchMinimizer::Result FletchMinimizer::fletch(Func& func, std::vector<double>& x, int* iterations)
{
    // B starts as the identity, so the first direction is plain steepest descent.
    std::fill(factors_.begin(), factors_.end(), 0.0);
    for (int j = 0; j < n_; ++j)
        factors_[factorIndex(j)] = 1.0;
    *iterations = 0;
    floor_ = 1.0;
    std::copy(x.begin(), x.end(), w_.begin());
    const double fAgain = func.value(w_);
    // A repeatable objective gives the same value twice, and the expected reduction is then 1; a
    // second value 0.5 higher gives 0.5.
    double expectedReduction = fAgain - f > 0.0 ? fAgain - f : 1.0;
    f = fAgain;
    evaluations_ = 1;

    // Leaving phase 1 only switches to central differences at the same point, with the factors and
    // the iteration count carried over. Leaving phase 2 counts as convergence.
    for (int phase = 1; phase <= 2; ++phase) {
        std::copy(x.begin(), x.end(), w_.begin());
        if (phase == 1)
            forwardGradient(func);
        else
            centralGradient(func);
        if (*iterations >= maxIterations)
            return CapReached;

        for (;;) {
            ++*iterations;
            if (isCanceled(cancel))
                return Canceled;

            solveDirection();
            const double* d = &w_[n_];
            double slope = 0.0;
            double smax = 0.0;
            for (int i = 0; i < n_; ++i) {
                slope += g_[i] * d[i];
                smax = std::max(smax, std::fabs(d[i]) / scale_[i]);
            }
            // An infinite slope (a gradient that overflowed next to a wall of the objective)
            // gives a first step of 0 that could never succeed.
            if (!(slope < 0.0 && std::isfinite(slope)))
                break;

            // The step at which the component largest relative to its scale moves by precision
            // times that scale: precision 1e-6 and smax 2 give 5e-7.
            const double alphaMin = precision / smax;
            // The minimum of a parabola with this slope that falls by the expected reduction: 0.5
            // and a slope of -4 give 0.25. The limit of 1 is the full quasi-Newton step.
            double alpha = std::min(1.0, -2.0 * expectedReduction / slope);
            const double f0 = f;

            bool leavePhase = true;
            bool interpolated = false;
            for (;;) {
                if (isCanceled(cancel))
                    return Canceled;
                // The count already includes this iteration, so a cap of 200 allows at most 199
                // line searches.
                if (*iterations >= maxIterations)
                    return CapReached;
                setTrialPoint(x, alpha);
                const double value = func.value(w_);
                ++evaluations_;

                if (value < f && !interpolated) {
                    std::copy(w_.begin(), w_.begin() + n_, x.begin());
                    f = value;
                    double delta = alpha;
                    leavePhase = false;
                    // x has already moved, so delta is measured from the newest point while alpha
                    // sums the steps: from 0.25 the total goes to 0.5, 1 and 2. The Hessian update
                    // needs that total.
                    for (;;) {
                        if (evaluations_ > extrapolationEvaluationCap)
                            return CapReached;
                        setTrialPoint(x, delta);
                        const double further = func.value(w_);
                        ++evaluations_;
                        if (!(further < f))
                            break;
                        const double fPrevious = f;
                        std::copy(w_.begin(), w_.begin() + n_, x.begin());
                        f = further;
                        alpha += delta;
                        delta *= 2.0;
                        // f0, fPrevious and further are equally spaced along the line. Doubling
                        // ends when the parabola through them opens upwards with its minimum
                        // before the next trial: values 10, 6 and 4 put it at 2.5 spacings, and
                        // the next trial would be at 4.
                        if (2.0 * fPrevious < f0 + further &&
                            12.0 * fPrevious < 5.0 * f0 + 7.0 * further)
                            break;
                    }
                    break;
                }
                if (value < f) {
                    std::copy(w_.begin(), w_.begin() + n_, x.begin());
                    f = value;
                    // A step found after interpolation is not extended. If it is shorter than
                    // alphaMin it is still kept, but it ends the phase.
                    leavePhase = alpha < alphaMin;
                    break;
                }

                // With a precision of 0 or less the step bound never stops a failing search;
                // a trial that no longer moves the point does.
                if (alpha < alphaMin || trialEqualsPoint(x)) {
                    leavePhase = true;
                    break;
                }
                if (evaluations_ > halvingEvaluationCap)
                    return CapReached;
                alpha *= 0.5;
                setTrialPoint(x, alpha);
                const double fHalf = func.value(w_);
                ++evaluations_;
                if (fHalf < f) {
                    std::copy(w_.begin(), w_.begin() + n_, x.begin());
                    f = fHalf;
                    leavePhase = alpha < alphaMin;
                    break;
                }
                double factor = 0.1;
                // Minimum of the parabola through the start, the half step and the full step, as a
                // multiple of the half step: values 1, 1.2 and 3 give 1 - 1 / 1.6 = 0.375. Without
                // upward curvature the factor stays 0.1.
                if (f0 + value > 2.0 * fHalf) {
                    factor = 1.0 + 0.5 * (f0 - value) / (f0 + value - 2.0 * fHalf);
                    if (factor < 0.1)
                        factor = 0.1;
                }
                alpha *= factor;
                interpolated = true;
            }
            if (leavePhase)
                break;

            double* gOld = &w_[3 * n_];
            std::copy(g_.begin(), g_.end(), gOld);
            // The last trial may have been a failed one, so the work vector goes back to the
            // accepted point before differencing.
            std::copy(x.begin(), x.end(), w_.begin());
            if (phase == 1)
                forwardGradient(func);
            else
                centralGradient(func);
            if (*iterations >= maxIterations)
                return CapReached;

            expectedReduction = f0 - f;
            double newSlope = 0.0;
            double oldSlope = 0.0;
            for (int i = 0; i < n_; ++i) {
                newSlope += g_[i] * d[i];
                oldSlope += gOld[i] * d[i];
            }
            const double a = newSlope - oldSlope;
            const double b = oldSlope;
            // Without a positive change of slope along d, an update could cost B its positive
            // definiteness, so the factors stay as they are.
            if (a > 0.0) {
                double* z = &w_[n_];
                // Since B d = -gOld, B predicts a slope change of -alpha * b, and a is the
                // measured one. With alpha 1 and b -4, a = 6 exceeds the prediction and takes the
                // first branch, a = 3 the second.
                if (alpha * b + a > 0.0) {
                    // DFP
                    const double k = alpha * a / (a - alpha * b);
                    for (int i = 0; i < n_; ++i)
                        z[i] = (k - 1.0) * gOld[i] + g_[i];
                    rankOneUpdate((a - alpha * b) / (alpha * a * a));
                    std::copy(gOld, gOld + n_, z);
                    rankOneUpdate(-alpha / (a - alpha * b));
                } else {
                    // BFGS
                    for (int i = 0; i < n_; ++i)
                        z[i] = g_[i] - gOld[i];
                    rankOneUpdate(1.0 / (alpha * a));
                    std::copy(gOld, gOld + n_, z);
                    // The negative term comes second: subtracted first, it would leave B singular
                    // along d.
                    rankOneUpdate(1.0 / b);
                }
            }
        }
    }
    return Converged;
}

void FletchMinimizer::forwardGradient(Func& func)
{
    for (int i = 0; i < n_; ++i) {
        const double xi = w_[i];
        const double h = scale_[i] * stepSize;
        w_[i] = xi + h;
        const double value = func.value(w_);
        // Put back from the saved value, since subtracting h again could round to a different
        // number.
        w_[i] = xi;
        g_[i] = (value - f) / h;
    }
    evaluations_ += n_;
}

// Costs two evaluations per parameter instead of one, for an error of order h squared rather than
// h.
void FletchMinimizer::centralGradient(Func& func)
{
    for (int i = 0; i < n_; ++i) {
        const double xi = w_[i];
        const double h = scale_[i] * stepSize;
        w_[i] = xi + h;
        const double fPlus = func.value(w_);
        w_[i] = xi - h;
        const double fMinus = func.value(w_);
        w_[i] = xi;
        g_[i] = (fPlus - fMinus) / (2.0 * h);
    }
    evaluations_ += 2 * n_;
}

// B d = -g by forward substitution with L, division by D and back substitution with L'.
void FletchMinimizer::solveDirection()
{
    double* d = &w_[n_];
    for (int i = 0; i < n_; ++i) {
        double sum = -g_[i];
        // Element (i, j) of L lies i - j places after D_j: with n_ = 3, L21 is at 3 + 2 - 1 = 4.
        for (int j = 0; j < i; ++j)
            sum -= factors_[factorIndex(j) + i - j] * d[j];
        d[i] = sum;
    }
    for (int i = 0; i < n_; ++i)
        d[i] /= factors_[factorIndex(i)];
    for (int i = n_ - 1; i >= 0; --i) {
        const int column = factorIndex(i);
        double sum = d[i];
        for (int j = i + 1; j < n_; ++j)
            sum -= factors_[column + j - i] * d[j];
        d[i] = sum;
    }
}

// L D L' + sigma z z' with z in the second quarter of the work vector (destroyed). Diagonal
// elements that would not be positive are replaced by the smallest one produced so far, which
// keeps B positive definite.
void FletchMinimizer::rankOneUpdate(double sigma)
{
    double* z = &w_[n_];
    double* p = &w_[2 * n_];
    // Solves L p = z completely before the loop below starts to change L.
    for (int i = 0; i < n_; ++i) {
        double sum = z[i];
        for (int j = 0; j < i; ++j)
            sum -= factors_[factorIndex(j) + i - j] * p[j];
        p[i] = sum;
    }
    for (int j = 0; j < n_; ++j) {
        const int column = factorIndex(j);
        double dj = factors_[column] + sigma * p[j] * p[j];
        if (dj <= 0.0)
            dj = floor_;
        floor_ = std::min(floor_, dj);
        const double beta = sigma * p[j] / dj;
        // sigma carries the rest of the update to the following columns: D = 2, sigma = -0.5 and p
        // = 1 give dj = 1.5, beta = -1/3 and a new sigma of -2/3.
        sigma -= beta * beta * dj;
        factors_[column] = dj;
        for (int i = j + 1; i < n_; ++i) {
            double& lij = factors_[column + i - j];
            // z must be reduced with the old element of L before that element is changed.
            z[i] -= p[j] * lij;
            lij += beta * z[i];
        }
    }
}

void FletchMinimizer::setTrialPoint(const std::vector<double>& x, double alpha)
{
    const double* d = &w_[n_];
    for (int i = 0; i < n_; ++i)
        w_[i] = x[i] + alpha * d[i];
}

bool FletchMinimizer::trialEqualsPoint(const std::vector<double>& x) const
{
    // Compares only the leading n_ elements, so setTrialPoint must have been the last to write
    // them.
    return std::equal(x.begin(), x.end(), w_.begin());
}

} // namespace zor
