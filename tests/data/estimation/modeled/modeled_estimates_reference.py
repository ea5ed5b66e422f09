#!/usr/bin/env python3
"""Expected variances of ModeledEstimates_test.cpp, computed apart from the estimates' code.

Every delta-method value here is the quadratic form g' C g of the gradient g of the estimate
with respect to the fitted parameter vector and the parameter covariance C, with g worked out
from how the map turns parameters into the estimate (a logit cell through the inverse logit,
a shared column through one parameter for both rows): no per-estimate variance formula is
used. The paired and dam variances of independent parameters are the design formulas for
independent estimates (a product's exact variance, with the product term), evaluated here on
the same numbers. Exact fractions throughout; ln 4 enters only through invlogit(ln 4) = 4/5.
"""
from fractions import Fraction as F


def cov_matrix(n, cells):
    """Variance (i + 1) / 100 on the diagonal, the given covariances elsewhere."""
    m = [[F(0)] * n for _ in range(n)]
    for i in range(n):
        m[i][i] = F(i + 1, 100)
    for i, j, v in cells:
        m[i][j] = m[j][i] = v
    return m


def quad(g, c):
    """g' C g over the parameters g names (index -> derivative)."""
    return sum(gi * gj * c[i][j] for i, gi in g.items() for j, gj in g.items())


def bil(g, h, c):
    return sum(gi * hj * c[i][j] for i, gi in g.items() for j, hj in h.items())


def show(name, value):
    print('%-40s %.17g   (%s)' % (name, float(value), value))


# Single release, two rows, K = 3: S 0 2 C 3 5 L 7 / S 1 2 C 4 6 L 8, column 2 shared,
# row 0's first survival on the logit scale with parameter ln 4.
C = cov_matrix(9, [(0, 2, F(2, 1000)), (1, 2, F(3, 1000)), (0, 7, F(4, 1000))])
s01 = F(4, 5)           # invlogit(ln 4)
ds01 = s01 * (1 - s01)  # its derivative by the parameter
s02 = F(9, 10)          # parameter 2
g_s01 = {0: ds01}
g_s02 = {2: F(1)}
g_s11 = {1: F(1)}
g_l0 = {7: F(1)}
show('single survivalVariance(0, 1)', quad(g_s01, C))
show('single survivalVariance(1, 1)', quad(g_s11, C))
show('single survivalCovariance(0,1, 0,2)', bil(g_s01, g_s02, C))
show('single survivalCovariance(0,1, 1,2)', bil(g_s01, g_s02, C))
show('single survivalCovariance(1,1, 0,2)', bil(g_s11, g_s02, C))
show('single survivalCovariance(0,1, 0,3)', bil(g_s01, g_l0, C))
show('single captureVariance(1, 2)', quad({6: F(1)}, C))
show('single lambdaVariance(0)', quad({7: F(1)}, C))
# Cumulative survival of row 0 to reach 2: s01 * s02.
show('single cumulativeSurvival(0, 2)', s01 * s02)
show('single cumulativeSurvivalVariance(0, 2)', quad({0: ds01 * s02, 2: s01}, C))

# Paired, K = 3: parameters 0.8 (R1) and 0.5 (R2) at reach 1, design d = s0 / s1.
P = cov_matrix(9, [(0, 1, F(2, 1000))])
s0, s1 = F(4, 5), F(1, 2)
d = s0 / s1
v0, v1 = P[0][0], P[1][1]
show('paired designSurvival', d)
# Independent parameters: the ratio's variance as the design gives it for independent estimates.
show('paired independent variance', d * d * (v0 / s0**2 + v1 / s1**2 - v0 * v1 / (s0**2 * s1**2)))
# Shared parameters: delta method of s0 / s1, gradient (1 / s1, -s0 / s1^2).
show('paired shared variance', quad({0: 1 / s1, 1: -s0 / s1**2}, P))

# Triple, one V1 member, K = 4: v = p0, r2 = p7, r3 = p8, dam o = v r3 / r2.
T = cov_matrix(17, [(0, 7, F(1, 1000)), (0, 8, F(2, 1000)), (7, 8, F(3, 1000))])
v, r2, r3 = F(9, 10), F(4, 5), F(3, 5)
o = v * r3 / r2
a, b, c = T[7][7] / r2**2, T[0][0] / v**2, T[8][8] / r3**2
show('triple designSurvival', o)
show('triple independent variance', o * o * (a + b + c - a * b - b * c - a * c + a * b * c))
# Capture shared from column 2 (13 parameters, same indices for v, r2, r3): delta method of
# v r3 / r2, gradient (r3 / r2, -v r3 / r2^2, v / r2).
T13 = cov_matrix(13, [(0, 7, F(1, 1000)), (0, 8, F(2, 1000)), (7, 8, F(3, 1000))])
show('triple shared variance', quad({0: r3 / r2, 7: -v * r3 / r2**2, 8: v / r2}, T13))
