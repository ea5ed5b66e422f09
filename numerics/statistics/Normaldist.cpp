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
    const double w = -0.7071067811865476 * (x - mu) / sig;
    return w >= 0.0 ? 0.5 * erfccheb(w) : 0.5 * (2.0 - erfccheb(-w));
}
