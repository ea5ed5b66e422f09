/*
 * Minimises a function of one variable in two stages. bracketMinimum steps downhill until the
 * middle of three points is no higher than the outer two and leaves them in ax, bx and cx. brent
 * then narrows that interval by parabolic steps, falling back on golden sections, so the triplet
 * has to be set before it is called. It works on local copies and writes only the result and the
 * cancel state.
 */
#include "numerics/optimize/Bracket.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CancelFlag.h"
#include "numerics/optimize/LineFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zor {

namespace {

// |a| with the sign of b.
double sign(double a, double b)
{
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

void shift(double& a, double& b, double& c, double d)
{
    a = b;
    b = c;
    c = d;
}

} // namespace

void Bracket::bracketMinimum(double a, double b, LineFunction& func)
{
    const double gold = 1.618034;
    const double glimit = 100.0;
    const double tiny = 1.0e-20;
    ax = a;
    bx = b;
    fa = func.value(ax);
    fb = func.value(bx);
    // The search must run downhill from ax through bx, so the points swap when bx is higher. With
    // 0 and 1 and the higher value at 1, ax becomes 1, bx 0 and cx -1.618034; brent therefore has
    // to sort the ends itself.
    if (fb > fa) {
        std::swap(ax, bx);
        std::swap(fa, fb);
    }
    cx = bx + gold * (bx - ax);
    fc = func.value(cx);
    while (fb > fc) {
        const double r = (bx - ax) * (fb - fc);
        const double q = (bx - cx) * (fb - fa);
        // u is the turning point of the parabola through the three points. When they lie on a
        // line, q - r is 0 and tiny keeps the division finite; the tests below then deal with a
        // far-off u.
        double u = bx - ((bx - cx) * q - (bx - ax) * r) /
                            (2.0 * sign(std::max(std::fabs(q - r), tiny), q - r));
        const double ulim = bx + glimit * (cx - bx);
        double fu;
        if ((bx - u) * (u - cx) > 0.0) {
            fu = func.value(u);
            if (fu < fc) {
                ax = bx;
                bx = u;
                fa = fb;
                fb = fu;
                return;
            } else if (fu > fb) {
                cx = u;
                fc = fu;
                return;
            }
            u = cx + gold * (cx - bx);
            fu = func.value(u);
        } else if ((cx - u) * (u - ulim) > 0.0) {
            fu = func.value(u);
            if (fu < fc) {
                // The new trial point is computed from the old cx before this shift moves it, and
                // the next shift evaluates the updated u, so points and values stay paired.
                shift(bx, cx, u, u + gold * (u - cx));
                shift(fb, fc, fu, func.value(u));
            }
        } else if ((u - ulim) * (ulim - cx) >= 0.0) {
            u = ulim;
            fu = func.value(u);
        } else {
            u = cx + gold * (cx - bx);
            fu = func.value(u);
        }
        shift(ax, bx, cx, u);
        shift(fa, fb, fc, fu);
    }
}

double Bracket::brent(LineFunction& func, const std::atomic<bool>* cancel)
{
    const int itmax = 100;
    const double cgold = 0.3819660;
    const double zeps = std::numeric_limits<double>::epsilon() * 1.0e-3;
    canceled = false;
    double a = ax < cx ? ax : cx;
    double b = ax > cx ? ax : cx;
    double d = 0.0;
    double e = 0.0;
    double x = bx;
    double w = bx;
    double v = bx;
    double fx = func.value(x);
    double fw = fx;
    double fv = fx;
    for (int iter = 0; iter < itmax; ++iter) {
        if (isCanceled(cancel)) {
            canceled = true;
            xmin = x;
            fmin = fx;
            return xmin;
        }
        const double xm = 0.5 * (a + b);
        const double tol1 = tol * std::fabs(x) + zeps;
        const double tol2 = 2.0 * tol1;
        // The distance from x to the farther end is |x - xm| + (b - a) / 2, so this holds once
        // both ends lie within tol2 of x.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
            fmin = fx;
            return xmin = x;
        }
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0)
                p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            // A parabolic step is taken only if it stays inside (a, b) and is shorter than half of
            // etemp, an earlier step. This forces the steps to shrink instead of cycling.
            if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) ||
                p >= q * (b - x)) {
                e = x >= xm ? a - x : b - x;
                d = cgold * e;
            } else {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = sign(tol1, xm - x);
            }
        } else {
            // Golden section into the longer part: with a = 0, b = 1 and x = 0.25, e is 0.75 and
            // the trial point about 0.536.
            e = x >= xm ? a - x : b - x;
            d = cgold * e;
        }
        // The trial point stays at least tol1 away from x, because closer values would differ by
        // little more than rounding.
        const double u = std::fabs(d) >= tol1 ? x + d : x + sign(tol1, d);
        const double fu = func.value(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            shift(v, w, x, u);
            shift(fv, fw, fx, fu);
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    throw NR3::NRError(NR3::ErrorText::tooManyIterationsBrent, 1);
}

} // namespace zor
