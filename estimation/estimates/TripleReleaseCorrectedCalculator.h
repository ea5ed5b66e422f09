#pragma once

#include <QVector>

namespace sorel {

class SorelCjsEstimatesI;
class TagLifeCorrectionI;
class TripleReleaseStatisticsI;

// The design survivals of the triple design corrected for tag failure: the V1 survival of the
// first reach, pooled over the V1 releases weighted by their numbers released, and the dam
// survival, V1 survival times R3's corrected first-reach survival over R2's.
class TripleReleaseCorrectedCalculator {
public:
    // None is owned.
    TripleReleaseCorrectedCalculator(const TripleReleaseStatisticsI& statistics,
                                     const SorelCjsEstimatesI& cjs,
                                     const TagLifeCorrectionI& correction);

    double virtualReleaseSurvival() const;
    double virtualReleaseSurvivalVariance() const;
    double damSurvival() const;
    double damSurvivalVariance() const;

private:
    double factor(int release) const;
    // Sum over the V1 releases of R phi / c.
    double weightedSum() const;

    const SorelCjsEstimatesI& cjs_;
    const TagLifeCorrectionI& correction_;
    QVector<double> released_; // per V1 release
    double totalReleased_ = 0.0;
};

} // namespace sorel
