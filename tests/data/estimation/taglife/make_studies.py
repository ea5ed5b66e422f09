#!/usr/bin/env python3
"""Small studies for the tag-life correction tests, and their expected numbers.

Writes capture-history files in the one-line-per-tag layout and correction_expected.txt,
which holds, computed here in plain Python (math module only):
  factor <study> <lot> <site> <value>    point correction factors under the non-parametric
                                         curve of FAILURE_TIMES;
  variance / covariance <study> ...      the combined bootstrap variances and covariances of
                                         the "single" study, reproduced draw by draw with the
                                         generator's algorithm (Numerical Recipes' Ran) over
                                         ITERATIONS replicates: each replicate (an attempt)
                                         draws from a generator of its own, seeded with the
                                         next value of the process generator, which is seeded
                                         with SEED;
  taglife_variance <study> ...           the tag-life bootstrap's variances alone, from the
                                         same draws.
Every tag is activated 2010-4-1 0:00 and released 2010-4-2 0:00 (one day held); fish i of a
lot reaches site k (numbered from 1) 3k + 0.25 i + lot offset days after its release.
"""
import datetime
import math

FAILURE_TIMES = [5, 6.5, 8, 9, 10.5, 11, 12, 12.5, 13, 14, 15, 16.5, 18, 20, 25]
SEED = 2718
ITERATIONS = 40
ACTIVATION = datetime.datetime(2010, 4, 1)
RELEASE = datetime.datetime(2010, 4, 2)
HOLD = 1.0

def fmt(t):
    return '%d-%d-%d %d:%d:%d' % (t.year, t.month, t.day, t.hour, t.minute, t.second)

# A lot: (release, lot, fish count, lot offset in days, first site reached, missed sites per
# fish number). Sites before the first site reached are 0 for every fish of the lot.
STUDIES = {
    'single': (['S1', 'S2', 'S3', 'S4'], [
        ('Rel1', 'A', 12, 0.0, 1, {3: [3], 7: [3], 5: [4], 9: [4]}),
        ('Rel1', 'B', 9, 0.1, 1, {}),
    ]),
    'paired': (['S1', 'S2', 'S3'], [
        ('Up', 'L1', 11, 0.0, 1, {2: [2]}),
        ('Up', 'L2', 10, 0.05, 1, {}),
        ('Low', 'L3', 12, 0.1, 1, {4: [1]}),
        ('Low', 'L4', 4, 0.15, 1, {}),
    ]),
    'triple': (['S1', 'S2', 'S3', 'S4', 'S5'], [
        ('V1a', 'a', 12, 0.0, 1, {6: [2]}),
        ('V1b', 'b', 11, 0.05, 1, {}),
        ('R2', 'c', 12, 0.1, 3, {1: [4]}),
        ('R3', 'd', 12, 0.15, 3, {}),
    ]),
}

def fish_of(study):
    """Per fish in file order: release, lot, {site number: days after release}."""
    sites, lots = STUDIES[study]
    out = []
    for release, lot, count, offset, first, missed in lots:
        for i in range(1, count + 1):
            seen = {}
            for k in range(first, len(sites) + 1):
                if k not in missed.get(i, []):
                    seen[k] = 3 * k + 0.25 * i + offset
            out.append((release, lot, seen))
    return out

def write_study(study):
    sites, _ = STUDIES[study]
    with open('correction_%s.csv' % study, 'w') as f:
        f.write(','.join(['Release', 'Lot', 'Tag', 'Activation', 'Released'] + sites +
                         [s + ' time' for s in sites]) + '\n')
        for n, (release, lot, seen) in enumerate(fish_of(study), 1):
            codes = ['1' if k in seen else '0' for k in range(1, len(sites) + 1)]
            dates = [fmt(RELEASE + datetime.timedelta(days=seen[k])) if k in seen else ''
                     for k in range(1, len(sites) + 1)]
            f.write(','.join([release, lot, 'T%03d' % n, fmt(ACTIVATION), fmt(RELEASE)] + codes
                             + dates) + '\n')

def S(t, times):
    """Non-parametric curve: 1 - i/n, i the first sorted index with t <= x_i; 0 beyond."""
    xs = sorted(times)
    for i, x in enumerate(xs):
        if t <= x:
            return 1.0 - i / len(xs)
    return 0.0

# ------------------------------------------------------------------ generator (Ran)

M = (1 << 64) - 1

class Ran:
    def __init__(self, j):
        self.v = 4101842887655102017
        self.w = 1
        self.u = j ^ self.v
        self.next()
        self.v = self.u
        self.next()
        self.w = self.v
        self.next()

    def next(self):
        self.u = (self.u * 2862933555777941757 + 7046029254386353087) & M
        self.v ^= self.v >> 17
        self.v ^= (self.v << 31) & M
        self.v ^= self.v >> 8
        self.w = (4294957665 * (self.w & 0xffffffff) + (self.w >> 32)) & M
        x = self.u ^ ((self.u << 21) & M)
        x ^= x >> 35
        x ^= (x << 4) & M
        return ((x + self.v) & M) ^ self.w

    def resample(self, source, n):
        return [source[(self.next() & 0xffffffff) % len(source)] for _ in range(n)]

def variance(xs):
    m = sum(xs) / len(xs)
    return sum((x - m) ** 2 for x in xs) / (len(xs) - 1)

def covariance(xs, ys):
    mx = sum(xs) / len(xs)
    my = sum(ys) / len(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / (len(xs) - 1)

# ------------------------------------------------------------------ expected numbers

def cells_single(fish):
    """Cells of the single design without the virtual release: (lot, site) -> total times."""
    cells = {}
    for release, lot, seen in fish:
        for k, d in seen.items():
            cells.setdefault((lot, k), []).append(HOLD + d)
    return cells

def single_bootstrap(out):
    fish = fish_of('single')
    cells = cells_single(fish)
    data = {c: t for c, t in cells.items() if len(t) >= 10}
    # Lot A at sites S1, S2: every fish seen and seen later, so capture 1; at S3 two of twelve
    # fish missed and seen at S4, where two of the ten seen at S3 are missing: capture 0.8 and
    # lambda 0.8 at the last site (closed-form CJS, worked by hand).
    capture = {('A', 1): 1.0, ('A', 2): 1.0, ('A', 3): 0.8, ('A', 4): 0.8}
    order = sorted(data, key=lambda c: (c[0], c[1]))  # bin A's id is below B's; sites ascending
    pairs = [(('A', k), ('A', l)) for k in range(1, 5) for l in range(k + 1, 5)]
    # The process generator only seeds the attempts, one value per attempt in attempt order;
    # the non-parametric refit never fails, so every attempt is a replicate.
    ran = Ran(SEED)
    # Tag-life bootstrap: only the failure times are resampled.
    tl = {c: [] for c in order}
    for _ in range(ITERATIONS):
        attempt = Ran(ran.next())
        sample = attempt.resample(FAILURE_TIMES, len(FAILURE_TIMES))
        for c in order:
            tl[c].append(sum(S(t, sample) for t in data[c]) / len(data[c]))
    # Full bootstrap: per replicate, from its own generator, the failure times, then per cell in
    # (bin, site) order the release's pure travel times at the site (every active fish of Rel1,
    # in tag order), each draw plus the hold time of the bin's fish.
    full = {c: [] for c in order}
    for _ in range(ITERATIONS):
        attempt = Ran(ran.next())
        sample = attempt.resample(FAILURE_TIMES, len(FAILURE_TIMES))
        for c in order:
            pure = [seen[c[1]] for _, _, seen in fish if c[1] in seen]
            draws = attempt.resample(pure, len(data[c]))
            full[c].append(sum(S(d + HOLD, sample) for d in draws) / len(draws))
    for c in order:
        t = variance(tl[c])
        f = variance(full[c])
        out.append('variance single %s S%d %.17g' % (c[0], c[1], t + (1 - capture[c]) * max(f - t, 0)))
    # The tag-life bootstrap's variances alone: the combined ones when the full bootstrap has
    # no travel or hold times to draw (its factors keep their point values, variance 0).
    for c in order:
        out.append('taglife_variance single %s S%d %.17g' % (c[0], c[1], variance(tl[c])))
    for a, b in pairs:
        t = covariance(tl[a], tl[b])
        f = covariance(full[a], full[b])
        value = t + (1 - capture[a]) * (1 - capture[b]) * max(f - t, 0)
        out.append('covariance single %s S%d %s S%d %.17g' % (a[0], a[1], b[0], b[1], value))

def factors(study, virtual_lots, out, name=None):
    """Point factors: S(t) alone, or mean S(t)/S(v) for lots in the virtual release at sites
    after the first (v the total time to the first site, fish counted when seen there)."""
    sites, _ = STUDIES[study]
    per_cell = {}
    for release, lot, seen in fish_of(study):
        for k, d in seen.items():
            t = HOLD + d
            if lot in virtual_lots and k != 1:
                if 1 not in seen:
                    continue
                per_cell.setdefault((lot, k), []).append(S(t, FAILURE_TIMES) /
                                                         S(HOLD + seen[1], FAILURE_TIMES))
            else:
                per_cell.setdefault((lot, k), []).append(S(t, FAILURE_TIMES))
    for (lot, k), values in sorted(per_cell.items()):
        if len(values) >= 10:
            out.append('factor %s %s %s %.17g' % (name or study, lot, sites[k - 1],
                                                  sum(values) / len(values)))

def main():
    for study in STUDIES:
        write_study(study)
    out = []
    factors('single', [], out)
    factors('single', ['A', 'B'], out, 'single_virtual')
    factors('paired', [], out)
    factors('triple', ['a', 'b'], out)
    single_bootstrap(out)
    with open('correction_expected.txt', 'w') as f:
        f.write('\n'.join(out) + '\n')
    print('\n'.join(out))

main()
