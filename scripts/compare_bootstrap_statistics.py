#!/usr/bin/env python3
"""Compares the bootstrap results of two builds over their seeds.

Reads two outputs of bench/bootstrap_statistics (lines "seed name value") and prints, for every
value name, the mean of each output, the difference and its size in standard errors of the
difference (each mean's standard error from its own seeds' values), then how many differ by
more than 3 and by more than 4 standard errors.

Usage: compare_bootstrap_statistics.py new.txt old.txt
"""
import math
import sys


def read(path):
    values = {}
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) == 3:
                values.setdefault(words[1], []).append(float(words[2]))
    return values


def mean_and_error(xs):
    n = len(xs)
    mean = sum(xs) / n
    variance = sum((x - mean) ** 2 for x in xs) / (n - 1)
    return mean, math.sqrt(variance / n)


def main():
    new, old = read(sys.argv[1]), read(sys.argv[2])
    names = sorted(set(new) & set(old))
    missing = sorted(set(new) ^ set(old))
    beyond3 = []
    beyond4 = []
    print('%-32s %5s %14s %14s %8s' % ('value', 'seeds', 'new mean', 'old mean', 'z'))
    for name in names:
        m1, e1 = mean_and_error(new[name])
        m2, e2 = mean_and_error(old[name])
        z = (m1 - m2) / math.sqrt(e1 ** 2 + e2 ** 2)
        print('%-32s %2d/%2d %14.6e %14.6e %8.2f' % (name, len(new[name]), len(old[name]), m1,
                                                    m2, z))
        if abs(z) > 3:
            beyond3.append(name)
        if abs(z) > 4:
            beyond4.append(name)
    print('%d values; beyond 3 standard errors: %d %s; beyond 4: %d %s' %
          (len(names), len(beyond3), ' '.join(beyond3), len(beyond4), ' '.join(beyond4)))
    if missing:
        print('in one output only: ' + ' '.join(missing))


main()
