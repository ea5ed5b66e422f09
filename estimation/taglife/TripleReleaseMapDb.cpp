/*
 * Builds the triple design's rows from the dataset's active sites, adding the V1 releases before
 * R2 and R3.
 */
#include "estimation/taglife/TripleReleaseMapDb.h"

#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/SitesController.h"

namespace sorel {

TripleReleaseMapDb::TripleReleaseMapDb(int datasetId)
{
    const QVector<int> sites = SitesController().activeSiteIds(datasetId);
    GroupsReleasesController groups;
    for (int releaseId : groups.virtualReleaseIds(datasetId))
        addRelease(releaseId, sites);
    // Active sites A, B, C, D leave C and D; two or fewer leave none.
    const QVector<int> downstream = fromRelease(sites.mid(2));
    addRelease(groups.r2ReleaseId(datasetId), downstream);
    addRelease(groups.r3ReleaseId(datasetId), downstream);
}

} // namespace sorel
