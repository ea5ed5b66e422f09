#include "estimation/estimates/CorrectedSurvivalCalculator.h"

#include "estimation/estimates/SorelCjsEstimatesI.h"
#include "estimation/taglife/TagLifeCorrectionI.h"

namespace sorel {

CorrectedSurvivalCalculator::CorrectedSurvivalCalculator(const SorelCjsEstimatesI& cjs,
                                                         const TagLifeCorrectionI& correction)
    : cjs_(cjs), correction_(correction)
{
}

double CorrectedSurvivalCalculator::survival(int release, int bin, int reach) const
{
    const double before = reach > 1 ? correction_.correction(release, bin, reach - 1) : 1.0;
    return cjs_.binSurvival(release, bin, reach) * before /
           correction_.correction(release, bin, reach);
}

// Q = c(i-1) / c(i) by the delta method (a positive covariance of numerator and denominator
// makes the ratio steadier, so its term is subtracted), then the product phi Q with Goodman's
// unbiased form phi^2 V(Q) + Q^2 V(phi) - V(Q) V(phi), the two being independent.
double CorrectedSurvivalCalculator::survivalVariance(int release, int bin, int reach) const
{
    const double c = correction_.correction(release, bin, reach);
    const double vc = correction_.correctionVariance(release, bin, reach);
    double q = 1.0 / c;
    double relative = vc / (c * c);
    if (reach > 1) {
        const double before = correction_.correction(release, bin, reach - 1);
        const double vBefore = correction_.correctionVariance(release, bin, reach - 1);
        const double covariance =
            correction_.correctionCovariance(release, bin, reach, release, bin, reach - 1);
        q = before / c;
        relative += vBefore / (before * before) - 2.0 * covariance / (c * before);
    }
    const double vq = q * q * relative;
    const double phi = cjs_.binSurvival(release, bin, reach);
    const double vPhi = cjs_.binSurvivalVariance(release, bin, reach);
    return phi * phi * vq + q * q * vPhi - vq * vPhi;
}

} // namespace sorel
