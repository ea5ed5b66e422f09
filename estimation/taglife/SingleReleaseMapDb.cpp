/*
 * Reads either one row per virtual release, with the first active site at index 0, or a single R1
 * row with the release at index 0 and that site at 1.
 */
#include "estimation/taglife/SingleReleaseMapDb.h"

#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/SitesController.h"

namespace sorel {

SingleReleaseMapDb::SingleReleaseMapDb(int datasetId, bool usingVirtualRelease)
{
    const QVector<int> sites = SitesController().activeSiteIds(datasetId);
    GroupsReleasesController groups;
    if (usingVirtualRelease) {
        for (int releaseId : groups.virtualReleaseIds(datasetId))
            addRelease(releaseId, sites);
    } else {
        addRelease(groups.r1ReleaseId(datasetId), fromRelease(sites));
    }
}

} // namespace sorel
