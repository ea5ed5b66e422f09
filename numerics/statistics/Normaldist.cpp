/*
 * Evaluates the normal cumulative probability through the complementary error function; cdf is the
 * one-value case of cdfLanes.
 */
#include "numerics/statistics/Normaldist.h"

#include "numerics/linalg/NRError.h"
#include "numerics/statistics/SpecialFunctions.h"

Normaldist::Normaldist(double mu, double sig) : mu(mu), sig(sig)
{
    if (sig <= 0.0)
        throw NR3::NRError(NR3::ErrorText::badSigInNormaldist, 1);
}

double Normaldist::cdf(double x) const
{
    double p = 0.0;
    cdfLanes(&x, &p, 1);
    return p;
}

void Normaldist::cdfLanes(const double* x, double* p, int count) const
{
    double w[ErfcLanes];
    // Cleared so that lanes beyond count hold defined numbers.
    double z[ErfcLanes] = {};
    for (int i = 0; i < count; ++i) {
        w[i] = -0.7071067811865476 * (x[i] - mu) / sig;
        z[i] = w[i] >= 0.0 ? w[i] : -w[i];
    }
    double e[ErfcLanes];
    erfcchebLanes(z, e, count);
    // For negative w, erfc(w) = 2 - erfc(-w) recovers the value from the non-negative argument.
    for (int i = 0; i < count; ++i)
        p[i] = w[i] >= 0.0 ? 0.5 * e[i] : 0.5 * (2.0 - e[i]);
}
