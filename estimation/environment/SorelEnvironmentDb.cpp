/*
 * Answers the layout questions through controllers created for the call, and builds the V1 bin
 * list and the first site from the class's own simpler answers.
 */
#include "estimation/environment/SorelEnvironmentDb.h"

#include "studydb/queries/BinsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/SitesController.h"

namespace sorel {

SorelEnvironmentDb::SorelEnvironmentDb(int datasetId) : datasetId_(datasetId)
{
}

QVector<int> SorelEnvironmentDb::siteIds() const
{
    return SitesController().activeSiteIds(datasetId_);
}

QVector<int> SorelEnvironmentDb::virtualReleaseIds() const
{
    return GroupsReleasesController().virtualReleaseIds(datasetId_);
}

QVector<int> SorelEnvironmentDb::virtualReleaseBinIds() const
{
    BinsController bins;
    QVector<int> ids;
    // Appending release by release keeps each release's bins together, in the order of
    // virtualReleaseIds.
    for (int releaseId : virtualReleaseIds())
        ids += bins.binIds(releaseId);
    return ids;
}

int SorelEnvironmentDb::releaseIdOfBin(int binId) const
{
    // The bin id alone selects the release; datasetId_ plays no part.
    return BinsController().releaseIdOfBin(binId);
}

int SorelEnvironmentDb::firstSiteId() const
{
    const QVector<int> sites = siteIds();
    return sites.isEmpty() ? -1 : sites.first();
}

} // namespace sorel
