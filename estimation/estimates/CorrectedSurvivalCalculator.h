#pragma once

namespace sorel {

class SorelCjsEstimatesI;
class TagLifeCorrectionI;

// CJS survival of a reach with tag failure divided out: a bin's survival over reach i times
// the ratio c(i-1) / c(i) of its correction factors at the reach's two ends (the factor before
// the first reach is 1), with the variance of that product.
class CorrectedSurvivalCalculator {
public:
    // Neither is owned.
    CorrectedSurvivalCalculator(const SorelCjsEstimatesI& cjs,
                                const TagLifeCorrectionI& correction);

    double survival(int release, int bin, int reach) const;
    double survivalVariance(int release, int bin, int reach) const;

private:
    const SorelCjsEstimatesI& cjs_;
    const TagLifeCorrectionI& correction_;
};

} // namespace sorel
