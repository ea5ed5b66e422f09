#!/usr/bin/env python3
"""Independent reference numbers for the tag-life curve tests.

Plain Python (math module only): draws the two failure-time samples, evaluates the
curves and their negative log-likelihoods, and maximises the log-likelihoods with a
Nelder-Mead search of its own, restarted until it stops improving. Run it from this
folder; it rewrites the sample files and prints the numbers the tests quote.
"""
import math
import random

# ---------------------------------------------------------------- curves

def phi(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))

def vitality_s(t, r, s, k, u):
    d = math.sqrt(s * s * t + u * u)
    a = phi(-(1.0 - r * t) / d)
    if a <= 2.2250738585072014e-308:
        a = 0.0
    b = phi(-(1.0 + r * t + 2.0 * u * u * r / (s * s)) / d)
    if b <= 2.2250738585072014e-308:
        b = 0.0
    h = 2.0 * u * u * r * r / s ** 4 + 2.0 * r / (s * s)
    if h <= 50.0:
        e = math.exp(h) * b
    else:
        e = (math.exp(50.0) * b ** (50.0 / h)) ** (h / 50.0) if b > 0 else 0.0
    return math.exp(-k * t) * (1.0 - (e + a))

def vitality_nll(p, times, c):
    r, s, k, u = p
    k = k if k > 0 else 0.0
    times = sorted(times)
    n = len(times) - c
    total = 0.0
    prev = 1.0
    try:
        for t in times[:n]:
            cur = vitality_s(t, r, s, k, u)
            total += math.log(max(prev - cur, 1e-18))
            prev = cur
        if c > 0:
            total += c * math.log(vitality_s(times[n - 1], r, s, k, u))
    except (ValueError, ZeroDivisionError, OverflowError):
        return float('inf')
    return -total if math.isfinite(total) else float('inf')

def weibull_nll(p, times, c):
    a, b = p[0], p[1]
    g = p[2] if len(p) > 2 else 0.0
    if a <= 0 or b <= 0:
        return float('inf')
    times = sorted(times)
    n = len(times) - c
    cc = math.log(a) - a * math.log(b)
    total = 0.0
    for t in times[:n]:
        if t - g <= 0:
            return float('inf')
        total += cc + ((a - 1.0) * math.log(t - g) if a > 1.0 else 0.0) - ((t - g) / b) ** a
    if c > 0:
        total -= c * ((times[n - 1] - g) / b) ** a
    return -total

# ---------------------------------------------------------------- digamma

def digamma(x):
    result = 0.0
    while x < 10.0:
        result -= 1.0 / x
        x += 1.0
    f = 1.0 / (x * x)
    series = f * (1.0 / 12 - f * (1.0 / 120 - f * (1.0 / 252 - f * (1.0 / 240 - f * (1.0 / 132)))))
    return result + math.log(x) - 0.5 / x - series

# ---------------------------------------------------------------- Nelder-Mead

def nelder_mead(f, x0, scale=0.1, tol=1e-14, max_evals=200000):
    n = len(x0)
    pts = [list(x0)]
    for i in range(n):
        p = list(x0)
        p[i] = p[i] * (1.0 + scale) if p[i] != 0 else scale
        pts.append(p)
    vals = [f(p) for p in pts]
    evals = n + 1
    while evals < max_evals:
        order = sorted(range(n + 1), key=lambda i: vals[i])
        pts = [pts[i] for i in order]
        vals = [vals[i] for i in order]
        if abs(vals[-1] - vals[0]) <= tol * (abs(vals[0]) + abs(vals[-1]) + 1e-300):
            break
        centroid = [sum(p[j] for p in pts[:-1]) / n for j in range(n)]
        def along(coef):
            return [centroid[j] + coef * (pts[-1][j] - centroid[j]) for j in range(n)]
        xr = along(-1.0); fr = f(xr); evals += 1
        if fr < vals[0]:
            xe = along(-2.0); fe = f(xe); evals += 1
            pts[-1], vals[-1] = (xe, fe) if fe < fr else (xr, fr)
        elif fr < vals[-2]:
            pts[-1], vals[-1] = xr, fr
        else:
            xc = along(0.5) if fr >= vals[-1] else along(-0.5)
            fc = f(xc); evals += 1
            if fc < min(fr, vals[-1]):
                pts[-1], vals[-1] = xc, fc
            else:
                for i in range(1, n + 1):
                    pts[i] = [pts[0][j] + 0.5 * (pts[i][j] - pts[0][j]) for j in range(n)]
                    vals[i] = f(pts[i]); evals += 1
    best = min(range(n + 1), key=lambda i: vals[i])
    return pts[best], vals[best]

def maximise(f, x0):
    x, v = nelder_mead(f, x0)
    while True:
        x2, v2 = nelder_mead(f, x)
        if v2 >= v - 1e-13:
            return (x2, v2) if v2 < v else (x, v)
        x, v = x2, v2

# ---------------------------------------------------------------- samples

def inverse_gaussian(rng, mean, shape):
    # Michael, Schucany and Haas (1976).
    y = rng.gauss(0.0, 1.0) ** 2
    x = mean + mean * mean * y / (2 * shape) - mean / (2 * shape) * math.sqrt(
        4 * mean * shape * y + mean * mean * y * y)
    return x if rng.random() <= mean / (mean + x) else mean * mean / x

def vitality_draw(rng, r, s, k, u):
    # Initial vitality 1 + u Z drifting down at rate r with diffusion s: the wear-out failure
    # is its first passage through 0; accidents come at rate k.
    while True:
        v = 1.0 + u * rng.gauss(0.0, 1.0)
        if v > 0:
            break
    wear = inverse_gaussian(rng, v / r, v * v / (s * s))
    return min(wear, rng.expovariate(k))

def write(name, values):
    with open(name, 'w') as out:
        for v in values:
            out.write('%.2f\n' % v)

def read(name):
    with open(name) as f:
        return [float(line) for line in f if line.strip()]

def probability_plot(times):
    times = sorted(times)
    n = len(times)
    xs = [math.log(t) for t in times]
    ys = [math.log(-math.log(1 - k / (n + 1))) for k in range(1, n + 1)]
    mx = sum(xs) / n
    my = sum(ys) / n
    b = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    a = my - b * mx
    return b, math.exp(-a / b)

def weibull3_start(times):
    m = sum(times) / len(times)
    a0, b0 = probability_plot(times)
    g = b0 * math.exp(math.lgamma(1 + 1 / a0)) - m
    a, b = probability_plot([t - g for t in times])
    return a, b, g

def main():
    rng = random.Random(20100401)
    weibull = [round(rng.weibullvariate(60.0, 2.5), 2) for _ in range(80)]
    vitality = [round(vitality_draw(rng, 0.03, 0.03, 0.005, 0.25), 2) for _ in range(70)]
    write('weibull_sample.txt', weibull)
    write('vitality_sample.txt', vitality)
    weibull = read('weibull_sample.txt')
    vitality = read('vitality_sample.txt')

    print('vitality S(t), r=0.03 s=0.02 k=0.005 u=0.1')
    for t in (0.0, 5.0, 20.0, 33.0, 50.0):
        print('  %g %.17g' % (t, vitality_s(t, 0.03, 0.02, 0.005, 0.1)))
    print('vitality S(t), r=0.03 s=0.01 k=0 u=0.1 (h above 50)')
    for t in (10.0, 30.0, 40.0):
        print('  %g %.17g' % (t, vitality_s(t, 0.03, 0.01, 0.0, 0.1)))
    small = [12.0, 25.5, 31.0, 33.25, 36.0, 40.0, 28.0, 30.5, 35.0, 22.0]
    print('vitality nll of the ten times, c=0: %.17g' % vitality_nll([0.03, 0.02, 0.005, 0.1], small, 0))
    print('vitality nll of the ten times, c=2: %.17g' % vitality_nll([0.03, 0.02, 0.005, 0.1], small, 2))
    print('weibull3 nll of the ten times a=2.2 b=20 g=5, c=0: %.17g' % weibull_nll([2.2, 20.0, 5.0], small, 0))
    print('weibull3 nll of the ten times a=2.2 b=20 g=5, c=2: %.17g' % weibull_nll([2.2, 20.0, 5.0], small, 2))
    print('weibull2 nll of the ten times a=0.8 b=30, c=0: %.17g' % weibull_nll([0.8, 30.0], small, 0))

    a, b, g = 2.5, 60.0, 3.0
    va, vb, vg, cab, cag, cbg = 0.04, 9.0, 0.25, 0.1, -0.02, 0.3
    G = math.exp(math.lgamma(1 + 1 / a))
    psi = digamma(1 + 1 / a)
    D = -b * G * psi / a ** 2
    se = math.sqrt(D * D * va + G * G * vb + vg + 2 * D * G * cab + 2 * D * cag + 2 * G * cbg)
    print('weibull mean a=2.5 b=60 g=3: %.17g se %.17g' % (b * G + g, se))
    se2 = math.sqrt(D * D * va + G * G * vb + 2 * D * G * cab)
    print('weibull mean a=2.5 b=60 g=0 (2-param): %.17g se %.17g' % (b * G, se2))

    print('weibull3 start values of the ten times: %.17g %.17g %.17g' % weibull3_start(small))

    x, v = maximise(lambda p: weibull_nll(p, weibull, 0), [2.0, 50.0])
    print('weibull2 fit of weibull_sample: shape %.12g scale %.12g loglik %.12g' % (x[0], x[1], -v))
    x, v = maximise(lambda p: weibull_nll(p, weibull, 3), [2.0, 50.0])
    print('weibull2 fit, truncation 3: shape %.12g scale %.12g loglik %.12g' % (x[0], x[1], -v))
    x, v = maximise(lambda p: vitality_nll(p, vitality, 0), [1.0 / sorted(vitality)[35], 0.1, 0.01, 0.1])
    print('vitality fit of vitality_sample: r %.12g s %.12g k %.12g u %.12g loglik %.12g' % (x[0], x[1], x[2], x[3], -v))
    # Mean tag life over [0, T] by parts: -T S(T) + integral of S, the integral by Simpson's rule.
    T = max(vitality)
    m = 20000
    S = lambda t: vitality_s(t, x[0], x[1], max(x[2], 0.0), x[3])
    integral = (S(0) + S(T) + sum((4 if j % 2 else 2) * S(j * T / m) for j in range(1, m))) * T / (3 * m)
    print('vitality mean tag life at that fit: %.12g' % (integral - T * S(T) + 0.0 * S(0)))

main()
