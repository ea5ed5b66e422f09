#!/usr/bin/env python3
"""Expected trial points of QuasiNewton_test.cpp's BacktrackingFollowsTheQuadraticAndCubicSteps.

The first line search of the quasi-Newton minimiser from x = 1 with H = I, so the direction is
p = -f'(1), follows the backtracking rules of Numerical Recipes' lnsrch: sufficient decrease
f(x) <= f(1) + 1e-4 * lam * slope (slope = f'(1) * p); the first backtrack minimises the
quadratic through f(1), the slope and the failed trial; later ones the cubic through the last
two trials; each new step is at most half and at least a tenth of the last. The step bound,
100 * max(|x|, n) = 100, does not shorten these directions. The minimiser differentiates by
forward differences; the exact derivative used here moves the trials by far less than the
test's tolerance of 1e-6.
"""
import math


def trials(f, df, x0=1.0):
    fold, g = f(x0), df(x0)
    p = -g
    slope = g * p
    out = []
    lam, lam2, f2 = 1.0, 0.0, 0.0
    while True:
        x = x0 + lam * p
        fx = f(x)
        out.append(x)
        if fx <= fold + 1e-4 * lam * slope:
            return out
        if lam == 1.0:
            tmp = -slope / (2.0 * (fx - fold - slope))
        else:
            rhs1 = fx - fold - lam * slope
            rhs2 = f2 - fold - lam2 * slope
            a = (rhs1 / lam ** 2 - rhs2 / lam2 ** 2) / (lam - lam2)
            b = (-lam2 * rhs1 / lam ** 2 + lam * rhs2 / lam2 ** 2) / (lam - lam2)
            if a == 0.0:
                tmp = -slope / (2.0 * b)
            else:
                disc = b * b - 3.0 * a * slope
                if disc < 0.0:
                    tmp = 0.5 * lam
                elif b <= 0.0:
                    tmp = (-b + math.sqrt(disc)) / (3.0 * a)
                else:
                    tmp = -slope / (b + math.sqrt(disc))
            tmp = min(tmp, 0.5 * lam)
        lam2, f2 = lam, fx
        lam = max(tmp, 0.1 * lam)


CASES = {
    'quadratic': (lambda x: 2 * x * x, lambda x: 4 * x),
    'smallest factor': (lambda x: 4 * x * x + (1e4 * x * x if x < 0 else 0.0),
                        lambda x: 8 * x + (2e4 * x if x < 0 else 0.0)),
    'cubic': (lambda x: 4 * x * x + (1e4 * (0.3 - x) ** 2 if x < 0.3 else 0.0),
              lambda x: 8 * x - (2e4 * (0.3 - x) if x < 0.3 else 0.0)),
    'cubic inside its bounds': (lambda x: 4 * x * x + (1e3 * (0.4 - x) ** 2 if x < 0.4 else 0.0),
                                lambda x: 8 * x - (2e3 * (0.4 - x) if x < 0.4 else 0.0)),
}

for name, (f, df) in CASES.items():
    print('%-24s %s' % (name, ', '.join('%.15g' % t for t in trials(f, df))))
