#pragma once

namespace sorel {

class SorelCjsEstimatesI;
class TagLifeCorrectionI;

// The paired survival of the paired design corrected for tag failure: the first reach's
// corrected survival of R1 over that of R2.
class PairedReleaseCorrectedCalculator {
public:
    // Neither is owned.
    PairedReleaseCorrectedCalculator(const SorelCjsEstimatesI& cjs,
                                     const TagLifeCorrectionI& correction);

    double survival() const;
    double survivalVariance() const;

private:
    const SorelCjsEstimatesI& cjs_;
    const TagLifeCorrectionI& correction_;
};

} // namespace sorel
