#pragma once

#include <QVector>

namespace sorel {

class SingleReleaseStatisticsI;
class SorelCjsEstimatesI;
class TagLifeCorrectionI;

// The aggregates of the corrected single-release estimates: cumulative survival of each
// release with tag failure divided out at the last site, and the survival and cumulative
// survival of all releases pooled, weighted by the numbers released. The pooled values are
// -1 (not available) when some release has more than one bin.
class SingleReleaseCorrectedCalculator {
public:
    // None is owned.
    SingleReleaseCorrectedCalculator(const SingleReleaseStatisticsI& statistics,
                                     const SorelCjsEstimatesI& cjs,
                                     const TagLifeCorrectionI& correction);

    double cumulativeSurvival(int release, int reach) const;
    double cumulativeSurvivalVariance(int release, int reach) const;
    double pooledCumulativeSurvival(int reach) const;
    double pooledCumulativeSurvivalVariance(int reach) const;
    double pooledSurvival(int reach) const;
    double pooledSurvivalVariance(int reach) const;

private:
    // Product of the release's CJS survivals over reaches 1 to last (1 for last = 0).
    double survivalProduct(int release, int last) const;
    double factor(int release, int site) const;

    const SorelCjsEstimatesI& cjs_;
    const TagLifeCorrectionI& correction_;
    QVector<double> released_;
    double totalReleased_ = 0.0;
    bool oneBinPerRelease_ = true;
};

} // namespace sorel
