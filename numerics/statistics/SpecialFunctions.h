#pragma once

// ln Gamma(x) for x > 0 (Lanczos approximation, g = 671/128, 14 terms). Throws NR3::NRError
// "bad arg in gammln" for x <= 0.
double gammln(double x);

// erfc(z) for z >= 0 (Chebyshev expansion, 28 terms). Throws NR3::NRError
// "erfccheb requires nonnegative argument" for z < 0.
double erfccheb(double z);

// How many arguments erfcchebLanes takes at most.
constexpr int ErfcLanes = 16;
// erfccheb at count (1 to ErfcLanes) arguments at once, the same values bit for bit: the
// arguments' recurrences run side by side, so that several cost about as much as one. Throws
// as erfccheb when any argument is negative.
void erfcchebLanes(const double* z, double* out, int count);
