/*
 * Reads the active-site count and the active bin ids from the study database together, so that a
 * likelihood constructor can size its map and choose its groups from one result.
 */
#include "estimation/likelihood/LikelihoodInputs.h"

#include "estimation/taglife/ReleaseMap.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/TagsController.h"

namespace sorel {

LikelihoodInputs LikelihoodInputs::read(int datasetId)
{
    LikelihoodInputs inputs;
    inputs.activeSiteCount = SitesController().activeSiteIds(datasetId).size();
    for (int binId : TagsController().activeBinIds(datasetId))
        inputs.activeBinIds.insert(binId);
    return inputs;
}

QVector<int> releaseBinIds(const ReleaseMap& releaseMap, int release)
{
    // The row is used as a subscript below, so it has to be tested first.
    if (release < 0 || release >= releaseMap.releaseCount())
        return {};
    return releaseMap.releaseBinIds()[release];
}

} // namespace sorel
