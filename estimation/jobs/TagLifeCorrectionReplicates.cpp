/*
 * Passes the variance bootstrap's save, replicate and restore calls straight to the one tag-life
 * correction it refers to. Replicates overwrite that correction's own factors, so saveEstimates
 * comes before the first replicateAll and restoreEstimates after the last.
 */
#include "estimation/jobs/TagLifeCorrectionReplicates.h"

#include "estimation/taglife/TagLifeCorrection.h"

namespace sorel {

TagLifeCorrectionReplicates::TagLifeCorrectionReplicates(TagLifeCorrection& correction)
    : correction_(correction)
{
}

void TagLifeCorrectionReplicates::saveEstimates()
{
    correction_.saveEstimates();
}

bool TagLifeCorrectionReplicates::replicateAll(zor::RandomGenerator& generator,
                                               QString& failureText)
{
    return correction_.replicateAll(generator, failureText);
}

void TagLifeCorrectionReplicates::restoreEstimates()
{
    correction_.restoreEstimates();
}

} // namespace sorel
