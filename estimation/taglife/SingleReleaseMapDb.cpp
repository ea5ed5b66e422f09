#include "estimation/taglife/SingleReleaseMapDb.h"

#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

SingleReleaseMapDb::SingleReleaseMapDb(int datasetId)
{
    const QVector<int> sites = SitesController().activeSiteIds(datasetId);
    GroupsReleasesController groups;
    if (SorelSettings::instance()->value(UsingVirtualReleaseKey).toBool()) {
        for (int releaseId : groups.virtualReleaseIds(datasetId))
            addRelease(releaseId, sites);
    } else {
        addRelease(groups.r1ReleaseId(datasetId), fromRelease(sites));
    }
}

} // namespace sorel
