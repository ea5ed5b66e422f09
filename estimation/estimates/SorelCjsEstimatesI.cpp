/*
 * Answers bin queries by fetching the record through the virtual bin() and reading it with the
 * cjsRecord helpers, a variance being the covariance of a reach with itself.
 */
#include "estimation/estimates/SorelCjsEstimatesI.h"

#include "estimation/estimates/CjsRecord.h"

namespace sorel {

double SorelCjsEstimatesI::binSurvival(int release, int bin, int reach) const
{
    return cjsRecord::survival(this->bin(release, bin), reach);
}

double SorelCjsEstimatesI::binSurvivalVariance(int release, int bin, int reach) const
{
    return cjsRecord::survivalCovariance(this->bin(release, bin), reach, reach);
}

} // namespace sorel
