/*
 * Reads the R1 and R2 rows of the map, in that order, because the paired correction takes release
 * index 0 as R1 and 1 as R2.
 */
#include "estimation/taglife/PairedReleaseMapDb.h"

#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/SitesController.h"

namespace sorel {

PairedReleaseMapDb::PairedReleaseMapDb(int datasetId)
{
    const QVector<int> sites = fromRelease(SitesController().activeSiteIds(datasetId));
    GroupsReleasesController groups;
    addRelease(groups.r1ReleaseId(datasetId), sites);
    addRelease(groups.r2ReleaseId(datasetId), sites);
}

} // namespace sorel
