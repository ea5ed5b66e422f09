#!/usr/bin/env python3
"""Expected values of CjsCalculator_test.cpp's ThreeOccasionsAgainstExactArithmetic.

The 102 fish of the test (11 distinct histories over the release, two estimated sites and the
last site; code 1 detected and at large again, 2 detected and removed, 0 missed) give the
counts R, r, m, z; the closed-form Cormack-Jolly-Seber estimates and their covariances follow
from them in exact rational arithmetic, rounded to double once when printed.
"""
from fractions import Fraction as F

HISTORIES = [((1, 1, 1, 1), 50), ((1, 1, 0, 1), 8), ((1, 0, 1, 1), 6), ((1, 1, 1, 0), 10),
             ((1, 1, 0, 0), 7), ((1, 0, 0, 1), 3), ((1, 0, 0, 0), 9), ((1, 0, 1, 0), 4),
             ((1, 2, 0, 0), 2), ((1, 1, 2, 0), 1), ((1, 0, 2, 0), 2)]
K = 3  # counted occasions: the release and two sites; the fourth is reached through lambda

R, r, m, z = [0] * K, [0] * K, [0] * K, [0] * K
for h, n in HISTORIES:
    for j in range(K):
        later = any(c != 0 for c in h[j + 1:])
        before = any(c == 1 for c in h[:j])
        if h[j] == 1:
            R[j] += n
            if later:
                r[j] += n
        if j > 0 and h[j] != 0:
            m[j] += n
        if j > 0 and h[j] == 0 and before and later:
            z[j] += n
print('R', R, 'r', r, 'm', m, 'z', z)

rho = [F(r[j], R[j]) for j in range(K)] + [F(1)]
mz = [0] + [m[j] + z[j] for j in range(1, K)]
q = [F(0)] + [F(m[j], mz[j]) for j in range(1, K)] + [F(1)]
S, P = {}, {}
for i in range(1, K):
    S[i] = rho[i - 1] * (q[i] + (1 - q[i]) / rho[i])
    P[i] = F(0) if q[i] == 0 else (F(1) if z[i] == 0 else q[i] / (q[i] + (1 - q[i]) / rho[i]))
lam = F(r[K - 1], R[K - 1])


def inv(j):
    return F(1, r[j]) - F(1, R[j])


sc = {}
for i in range(1, K):
    sc[i, i] = S[i] ** 2 * (inv(i - 1) + inv(i) * (1 - P[i]) ** 2 +
                            P[i] * (1 - P[i]) * (1 - rho[i]) ** 2 / (rho[i] * mz[i]))
    if i < K - 1:
        sc[i, i + 1] = sc[i + 1, i] = -S[i] * S[i + 1] * (1 - P[i]) * inv(i)
    else:
        sc[i, K] = sc[K, i] = -lam * S[i] * (1 - P[i]) * inv(i)
pc = {}
for i in range(1, K):
    if m[i] > 0 and z[i] > 0:
        pc[i, i] = P[i] ** 2 * (1 - P[i]) ** 2 * (inv(i) + F(1, m[i]) + F(1, z[i]))
pc[K - 1, K] = pc[K, K - 1] = -lam * P[K - 1] * (1 - P[K - 1]) * inv(K - 1)
spc = {}
for i in range(1, K):
    if z[i] > 0:
        spc[i, i] = -S[i] * P[i] * (1 - P[i]) ** 2 * ((1 - F(r[i], R[i])) / z[i] + inv(i))
    if i >= 2:
        spc[i, i - 1] = S[i] * P[i - 1] * (1 - P[i - 1]) * inv(i - 1)

product = F(1)
for i in range(1, K):
    product *= S[i]
# The product's variance by the delta method: the gradient is the product without S_i.
d = {i: product / S[i] for i in range(1, K)}
product_var = sum(d[i] * d[j] * sc.get((i, j), 0) for i in range(1, K) for j in range(1, K))
lam_var = lam ** 2 * inv(K - 1)


def show(name, value):
    print('%-28s %.17g' % (name, float(value)))


for i in range(1, K):
    show('survival(0, %d)' % i, S[i])
for i in range(1, K):
    show('detection(0, %d)' % i, P[i])
show('lambda', lam)
show('productSurvival', product)
for key in sorted(sc):
    show('survivalCovariance%s' % (key,), sc[key])
for key in sorted(pc):
    show('detectionCovariance%s' % (key,), pc[key])
for key in sorted(spc):
    show('survivalDetectionCov%s' % (key,), spc[key])
show('productSurvivalVariance', product_var)
show('lambdaVariance', lam_var)
cumulative = F(1)
for c in range(1, K):
    cumulative *= S[c]
    show('cumulativeSurvival(0, %d)' % c, cumulative)
    # Delta method of S_1 ... S_c: gradient entries cumulative / S_j.
    g = {j: cumulative / S[j] for j in range(1, c + 1)}
    show('cumulativeSurvivalVar(0, %d)' % c,
         sum(g[i] * g[j] * sc.get((i, j), 0) for i in g for j in g))
