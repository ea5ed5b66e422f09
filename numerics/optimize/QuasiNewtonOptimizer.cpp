/*
 * Minimizes a Func by following its gradient. minimize hands the parameters to dfpmin, which
 * changes them in place: each round lnsrch chooses how far to go along xi, the step taken and the
 * change in gradient refine the matrix hessin, and hessin times the gradient gives the next xi. A
 * zero step from lnsrch makes dfpmin stop. parameterNames, parameterValues and setParameters
 * exchange the two limits as text under the keys below.
 */
#include "numerics/optimize/QuasiNewtonOptimizer.h"

#include "numerics/linalg/DenseMatrix.h"
#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CancelFlag.h"
#include "numerics/optimize/Func.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zor {

namespace {

const QString maxIterationsKey = QStringLiteral("maxIterations");
const QString gradConvKey = QStringLiteral("gradConv");

const double eps = std::numeric_limits<double>::epsilon(); // 2^-52

// Backtracking from xold along p until the decrease is sufficient; x and f receive the accepted
// point and its value, check is set when the step became too small to take (x is then xold).
void lnsrch(const std::vector<double>& xold, double fold, const std::vector<double>& g,
            std::vector<double>& p, std::vector<double>& x, double& f, double stpmax, bool& check,
            Func& func, const std::atomic<bool>* cancel)
{
    const double alf = 1.0e-4;
    const double tolx = eps;
    const std::size_t n = xold.size();
    check = false;

    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += p[i] * p[i];
    sum = std::sqrt(sum);
    // Limits the step length to stpmax. p is scaled in place, so the caller's xi changes too.
    if (sum > stpmax)
        for (std::size_t i = 0; i < n; ++i)
            p[i] *= stpmax / sum;
    double slope = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        slope += g[i] * p[i];
    // The search needs a downhill direction. A slope of exactly 0, as a zero gradient gives,
    // throws as well.
    if (slope >= 0.0)
        throw NR3::NRError(NR3::ErrorText::roundoffInLineSearch, 1);
    double test = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double temp = std::fabs(p[i]) / std::max(std::fabs(xold[i]), 1.0);
        if (temp > test)
            test = temp;
    }
    // The step fraction at which the largest relative change is down to eps. With xold 4 and p 2,
    // test is 0.5 and alamin is 2 eps.
    const double alamin = tolx / test;
    double alam = 1.0;
    double alam2 = 0.0;
    double f2 = 0.0;

    if (isCanceled(cancel)) {
        x = xold;
        f = fold;
        return;
    }
    for (;;) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = xold[i] + alam * p[i];
        f = func.value(x);
        // A step bound of 0 (a start point that is not finite) never stops the backtracking;
        // a step that has shrunk to 0 does.
        if (alam < alamin || alam == 0.0) {
            // f keeps the value of the rejected trial; dfpmin sees the zero step and returns
            // before that value matters.
            x = xold;
            check = true;
            return;
        }
        // Demands at least alf times the decrease the slope predicts: with fold 10, slope -4 and a
        // full step, f must be at most 9.9996.
        if (f <= fold + alf * alam * slope)
            return;

        double tmplam;
        if (alam == 1.0) {
            // Minimum of the parabola through fold, slope and f: fold 10, slope -4 and f 12 give 4
            // / 12, about 0.33. The failed test above keeps it near 0.5 or below, so this branch
            // needs no cap.
            tmplam = -slope / (2.0 * (f - fold - slope));
        } else {
            // From the second backtrack on, a cubic is fitted to fold, slope and the last two
            // trials; a and b are its cubic and quadratic coefficients.
            const double rhs1 = f - fold - alam * slope;
            const double rhs2 = f2 - fold - alam2 * slope;
            const double a = (rhs1 / (alam * alam) - rhs2 / (alam2 * alam2)) / (alam - alam2);
            const double b =
                (-alam2 * rhs1 / (alam * alam) + alam * rhs2 / (alam2 * alam2)) / (alam - alam2);
            if (a == 0.0) {
                tmplam = -slope / (2.0 * b);
            } else {
                const double disc = b * b - 3.0 * a * slope;
                // Without a real minimum the step is halved. The two root forms are equal in exact
                // arithmetic; choosing by the sign of b avoids cancellation.
                if (disc < 0.0)
                    tmplam = 0.5 * alam;
                else if (b <= 0.0)
                    tmplam = (-b + std::sqrt(disc)) / (3.0 * a);
                else
                    tmplam = -slope / (b + std::sqrt(disc));
            }
            if (tmplam > 0.5 * alam)
                tmplam = 0.5 * alam;
        }
        // Also after the first backtrack: a trial value that is not a number would otherwise
        // make every later step length a NaN and the search would never end.
        if (std::isnan(tmplam))
            tmplam = 0.5 * alam;
        // The next cubic needs this trial, so it is saved before alam shrinks.
        alam2 = alam;
        f2 = f;
        alam = 0.1 * alam > tmplam ? 0.1 * alam : tmplam;
        if (isCanceled(cancel))
            return;
    }
}

void dfpmin(std::vector<double>& p, int cap, double gtol, int* iteration, double& fret, Func& func,
            const std::atomic<bool>* cancel)
{
    const double tolxMain = 4.0 * eps;
    const double stpmx = 100.0;
    const int n = static_cast<int>(p.size());
    std::vector<double> dg(n), g(n), hdg(n), pnew(n), xi(n);
    NR3::DenseMatrix hessin(n, n, 0.0);

    double fp = func.value(p);
    func.gradient(p, g);
    *iteration = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        hessin[i][i] = 1.0;
        xi[i] = -g[i];
        sum += p[i] * p[i];
    }
    // Fixed for the whole run from the start point: p = (3, 4) has length 5, so the limit is 500;
    // p = (0, 0) gives 200.
    const double stpmax = stpmx * std::max(std::sqrt(sum), static_cast<double>(n));
    if (cap <= 0)
        throw NR3::NRError(NR3::ErrorText::tooManyIterationsDfpmin, 1);

    for (int its = 0; its < cap; ++its) {
        if (isCanceled(cancel))
            return;
        *iteration = its;
        bool check = false;
        lnsrch(p, fp, g, xi, pnew, fret, stpmax, check, func, cancel);
        fp = fret;
        for (int i = 0; i < n; ++i) {
            // lnsrch may have scaled or shortened the step, so xi is replaced by the move really
            // made, which the update below needs.
            xi[i] = pnew[i] - p[i];
            p[i] = pnew[i];
        }
        double test = 0.0;
        for (int i = 0; i < n; ++i) {
            const double temp = std::fabs(xi[i]) / std::max(std::fabs(p[i]), 1.0);
            if (temp > test)
                test = temp;
        }
        if (test < tolxMain)
            return;

        dg = g;
        func.gradient(p, g);
        // The signed value: any value below 1, negative ones included, divides by 1.
        const double den = std::max(fret, 1.0);
        // Scales the gradient by parameter and function size: g 2e-6, p 50 and fret 1e5 give 1e-9,
        // below the default gradConv of 1e-8.
        test = 0.0;
        for (int i = 0; i < n; ++i) {
            const double temp = std::fabs(g[i]) * std::max(std::fabs(p[i]), 1.0) / den;
            if (temp > test)
                test = temp;
        }
        if (test < gtol)
            return;

        for (int i = 0; i < n; ++i)
            dg[i] = g[i] - dg[i];
        for (int i = 0; i < n; ++i) {
            hdg[i] = 0.0;
            for (int j = 0; j < n; ++j)
                hdg[i] += hessin[i][j] * dg[j];
        }
        double fac = 0.0;
        double fae = 0.0;
        double sumdg = 0.0;
        double sumxi = 0.0;
        for (int i = 0; i < n; ++i) {
            fac += dg[i] * xi[i];
            fae += dg[i] * hdg[i];
            sumdg += dg[i] * dg[i];
            sumxi += xi[i] * xi[i];
        }
        // Updates only when step and gradient change clearly agree in direction. A negative or
        // tiny fac could cost hessin its positive definiteness, and later directions might not
        // point downhill; hessin then stays as it was.
        if (fac > std::sqrt(eps * sumdg * sumxi)) {
            fac = 1.0 / fac;
            const double fad = 1.0 / fae;
            // dg is reused for the extra vector that turns the DFP update into BFGS; the gradient
            // difference is gone from here on.
            for (int i = 0; i < n; ++i)
                dg[i] = fac * xi[i] - fad * hdg[i];
            for (int i = 0; i < n; ++i) {
                for (int j = i; j < n; ++j) {
                    hessin[i][j] +=
                        fac * xi[i] * xi[j] - fad * hdg[i] * hdg[j] + fae * dg[i] * dg[j];
                    hessin[j][i] = hessin[i][j];
                }
            }
        }
        for (int i = 0; i < n; ++i) {
            xi[i] = 0.0;
            for (int j = 0; j < n; ++j)
                xi[i] -= hessin[i][j] * g[j];
        }
    }
    throw NR3::NRError(NR3::ErrorText::tooManyIterationsDfpmin, 1);
}

} // namespace

void QuasiNewtonOptimizer::minimize(Func& func, std::vector<double>& parameters,
                                    const std::atomic<bool>* cancel, int* iterations)
{
    if (finishedWithoutParameters(func, parameters, iterations))
        return;
    emit beginOptimization(name(), func.value(parameters));
    double fret = 0.0;
    dfpmin(parameters, maxIterations_, gradConv_, iterations, fret, func, cancel);
    // dfpmin leaves a zero-based index: converging with its at 4 is reported as 5.
    ++*iterations;
    const double value = resultValue(func, parameters, cancel);
    emit endOptimization(name(), value, *iterations);
}

QString QuasiNewtonOptimizer::name() const
{
    return QStringLiteral("Quasi-Newton");
}

void QuasiNewtonOptimizer::restoreDefaults()
{
    maxIterations_ = defaultMaxIterations;
    gradConv_ = defaultGradConv;
}

QStringList QuasiNewtonOptimizer::parameterNames() const
{
    return {maxIterationsKey, gradConvKey};
}

QStringList QuasiNewtonOptimizer::parameterValues() const
{
    return {valueText(maxIterations_), valueText(gradConv_)};
}

// Pairs the lists by position and skips unknown names. Text that is not a number converts to 0,
// and a maxIterations of 0 makes dfpmin throw.
void QuasiNewtonOptimizer::setParameters(const QStringList& names, const QStringList& values)
{
    for (int i = 0; i < names.size() && i < values.size(); ++i) {
        if (names.at(i) == maxIterationsKey)
            maxIterations_ = values.at(i).toInt();
        else if (names.at(i) == gradConvKey)
            gradConv_ = values.at(i).toDouble();
    }
}

} // namespace zor
