#pragma once

// ln Gamma(x) for x > 0 (Lanczos approximation, g = 671/128, 14 terms). Throws NR3::NRError
// "bad arg in gammln" for x <= 0.
double gammln(double x);

// erfc(z) for z >= 0 (Chebyshev expansion, 28 terms). Throws NR3::NRError
// "erfccheb requires nonnegative argument" for z < 0.
double erfccheb(double z);
