/*
 * Serves uncorrected survival figures from the CJS estimates handed to the base class at
 * construction. Survival and its variances are passed straight through to cjs(), while cumulative
 * figures and bin covariances are worked out by the cjsRecord functions on the one release or bin
 * record concerned. Covariances across releases or bins are zero and never reach the records.
 */
#include "estimation/estimates/CjsClosedFormEstimates.h"

#include "estimation/estimates/CjsRecord.h"
#include "estimation/statistics/SorelStatistics.h"

namespace sorel {

CjsClosedFormEstimates::CjsClosedFormEstimates(std::unique_ptr<SorelCjsEstimatesI> cjs,
                                               int releaseCount, const SorelStatistics* firstBin,
                                               const SorelStatistics* firstRelease)
    : ClosedFormEstimates(std::move(cjs))
{
    // Both counts are inherited members, so they are set in the body rather than in the
    // initializer list. The two statistics pointers may be null and are not kept.
    releaseCount_ = releaseCount;
    const SorelStatistics* first = firstBin ? firstBin : firstRelease;
    reachCount_ = first ? first->occasionCount() : 0;
}

double CjsClosedFormEstimates::survival(int release, int reach) const
{
    return cjs()->survival(release, reach);
}

double CjsClosedFormEstimates::survivalVariance(int release, int reach) const
{
    return cjs()->survivalVariance(release, reach);
}

double CjsClosedFormEstimates::survivalCovariance(int release1, int reach1, int release2,
                                                  int reach2) const
{
    if (release1 != release2)
        return 0.0;
    // One release index is enough here, since the two are equal: release 1 with reaches 2 and 3 is
    // asked as (1, 2, 3).
    return cjs()->survivalCovariance(release1, reach1, reach2);
}

bool CjsClosedFormEstimates::correctionComplete() const
{
    // No correction has to run first, so this holds from construction on.
    return true;
}

double CjsClosedFormEstimates::designSurvival() const
{
    // No survival is formed for the design as a whole; callers must expect this marker instead of
    // an estimate.
    return NotAvailable;
}

double CjsClosedFormEstimates::designSurvivalVariance() const
{
    return NotAvailable;
}

double CjsClosedFormEstimates::binSurvival(int release, int bin, int reach) const
{
    return cjs()->binSurvival(release, bin, reach);
}

double CjsClosedFormEstimates::binSurvivalVariance(int release, int bin, int reach) const
{
    return cjs()->binSurvivalVariance(release, bin, reach);
}

double CjsClosedFormEstimates::binCumulativeSurvival(int release, int bin, int reach) const
{
    return cjsRecord::cumulativeSurvival(cjs()->bin(release, bin), reach);
}

double CjsClosedFormEstimates::cumulativeSurvival(int release, int reach) const
{
    return cjsRecord::cumulativeSurvival(cjs()->release(release), reach);
}

double CjsClosedFormEstimates::binCumulativeSurvivalVariance(int release, int bin, int reach) const
{
    return cjsRecord::cumulativeSurvivalVariance(cjs()->bin(release, bin), reach);
}

double CjsClosedFormEstimates::cumulativeSurvivalVariance(int release, int reach) const
{
    return cjsRecord::cumulativeSurvivalVariance(cjs()->release(release), reach);
}

double CjsClosedFormEstimates::binSurvivalCovariance(int release1, int bin1, int reach1,
                                                     int release2, int bin2, int reach2) const
{
    // Bins are numbered within their release, so both indices must match: bin 2 of release 0 and
    // bin 2 of release 1 are different bins and give 0.
    if (release1 != release2 || bin1 != bin2)
        return 0.0;
    return cjsRecord::survivalCovariance(cjs()->bin(release1, bin1), reach1, reach2);
}

} // namespace sorel
