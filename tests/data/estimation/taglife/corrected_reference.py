#!/usr/bin/env python3
"""Hand-worked reference values for the corrected-estimate calculator tests (plain Python used
as a calculator on the made-up inputs of tests/estimation/corrected/CorrectedFakes.h)."""
phi = {0: [None, 0.9, 0.8, 0.7], 1: [None, 0.85, 0.75, 0.6]}
V = {0: [None, 0.0004, 0.0009, 0.0016], 1: [None, 0.0005, 0.001, 0.002]}
c = {0: [None, 0.95, 0.85, 0.7], 1: [None, 0.93, 0.8, 0.66]}
Vc = {0: [None, 1e-4, 2e-4, 3e-4], 1: [None, 1.2e-4, 2.5e-4, 3.5e-4]}
Cc_same = {0: {(1, 2): 8e-5, (2, 3): 1e-4, (1, 3): 5e-5}, 1: {(1, 2): 9e-5, (2, 3): 1.2e-4, (1, 3): 6e-5}}
cov = {0: {(1, 2): -1e-4, (2, 3): -1.5e-4, (1, 3): 0.0}, 1: {(1, 2): -2e-4, (2, 3): -1e-4, (1, 3): 0.0}}
cross = {(1, 1): 3e-5, (2, 2): 4e-5, (3, 3): 5e-5, (1, 2): 2e-5, (2, 1): 2.5e-5, (2, 3): 3e-5, (3, 2): 3.5e-5}
R = [100.0, 150.0]

def Cc(r, i, q, j):
    if r == q:
        return Vc[r][i] if i == j else Cc_same[r][(min(i, j), max(i, j))]
    if r == 0:
        return cross[(i, j)]
    return cross[(j, i)]

# reach 1 of release 0
S1 = phi[0][1] / c[0][1]
Q = 1 / c[0][1]
VQ = Q * Q * Vc[0][1] / c[0][1] ** 2
var1 = phi[0][1] ** 2 * VQ + Q * Q * V[0][1] - VQ * V[0][1]
print('reach1', repr(S1), repr(var1))
# reach 2 of release 0: delta method for the ratio c1 / c2 (minus the covariance)
Q = c[0][1] / c[0][2]
VQ = Q * Q * (Vc[0][2] / c[0][2] ** 2 + Vc[0][1] / c[0][1] ** 2 - 2 * Cc(0, 2, 0, 1) / (c[0][2] * c[0][1]))
S2 = phi[0][2] * Q
var2 = phi[0][2] ** 2 * VQ + Q * Q * V[0][2] - VQ * V[0][2]
print('reach2', repr(S2), repr(var2))

def cum(r, k):
    X = 1.0
    for j in range(1, k + 1):
        X *= phi[r][j]
    s = 0.0
    for j in range(1, k + 1):
        s += V[r][j] / phi[r][j] ** 2
        for l in range(j + 1, k + 1):
            s += 2 * cov[r][(j, l)] / (phi[r][j] * phi[r][l])
    VX = X * X * s
    L = Vc[r][k] / c[r][k] ** 4
    return X / c[r][k], L * X * X + VX / c[r][k] ** 2 - L * VX

for k in (2, 3):
    print('cum0', k, repr(cum(0, k)[0]), repr(cum(0, k)[1]))
    N = sum(R)
    pc = sum(R[r] * cum(r, k)[0] for r in range(2)) / N
    pv = (sum(R[r] ** 2 * cum(r, k)[1] for r in range(2)) + 2 * R[0] * R[1] * Cc(0, k, 1, k) * cum(0, k)[0] * cum(1, k)[0] / (c[0][k] * c[1][k])) / N ** 2
    print('pooledcum', k, repr(pc), repr(pv))

# paired: R1 = release 0, R2 = release 1, reach 1
X = phi[0][1] / phi[1][1]
Y = c[1][1] / c[0][1]
VX = X * X * (V[1][1] / phi[1][1] ** 2 + V[0][1] / phi[0][1] ** 2 - V[0][1] * V[1][1] / (phi[0][1] ** 2 * phi[1][1] ** 2))
VY = Y * Y * (Vc[0][1] / c[0][1] ** 2 + Vc[1][1] / c[1][1] ** 2 - 2 * Cc(0, 1, 1, 1) / (c[0][1] * c[1][1]))
print('paired', repr((phi[0][1] / c[0][1]) / (phi[1][1] / c[1][1])), repr(Y * Y * VX + X * X * VY - VX * VY))

# triple: V1 releases 0 and 1, R2 = 2, R3 = 3 (reach 1 only)
phiT = [0.9, 0.85, 0.8, 0.7]
VT = [0.0004, 0.0005, 0.0006, 0.0008]
cT = [0.95, 0.93, 0.9, 0.88]
VcT = [1e-4, 1.2e-4, 1.5e-4, 1.8e-4]
CcT = {(0, 1): 3e-5, (0, 2): 2e-5, (0, 3): 1e-5, (1, 2): 2.5e-5, (1, 3): 1.5e-5, (2, 3): 4e-5}
RT = [100.0, 150.0]
N = sum(RT)
v1 = sum(RT[r] * phiT[r] / cT[r] for r in range(2)) / N
W = [VT[r] / cT[r] ** 2 + phiT[r] ** 2 * VcT[r] / cT[r] ** 4 - VT[r] * VcT[r] / cT[r] ** 4 for r in range(2)]
v1var = (sum(RT[r] ** 2 * W[r] for r in range(2)) + 2 * RT[0] * RT[1] * CcT[(0, 1)] * phiT[0] * phiT[1] / (cT[0] ** 2 * cT[1] ** 2)) / N ** 2
dam = v1 * (phiT[3] / cT[3]) / (phiT[2] / cT[2])
print('triple v1', repr(v1), repr(v1var), 'dam', repr(dam))
A = sum(RT[r] * phiT[r] / cT[r] for r in range(2))
Yd = cT[2] / cT[3] * A
grad_phi = [RT[r] * cT[2] / (cT[r] * cT[3]) for r in range(2)]
grad_c = [-phiT[r] * RT[r] * cT[2] / (cT[r] ** 2 * cT[3]) for r in range(2)] + [A / cT[3], -cT[2] * A / cT[3] ** 2]
def CT(f, g):
    return VcT[f] if f == g else CcT[(min(f, g), max(f, g))]
VYd = sum(grad_phi[r] ** 2 * VT[r] for r in range(2)) + sum(grad_c[f] * grad_c[g] * CT(f, g) for f in range(4) for g in range(4))
M = phiT[3] / phiT[2]
VM = phiT[3] ** 2 * VT[2] / phiT[2] ** 4 + VT[3] / phiT[2] ** 2 - VT[3] * VT[2] / phiT[2] ** 4
print('dam var', repr((M * M * VYd + VM * Yd * Yd - VM * VYd) / N ** 2))
