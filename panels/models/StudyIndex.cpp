/*
 * Takes a snapshot of the current dataset in refresh() and answers questions by grid position from
 * it. The dataset id is read first and passed to the queries after it, so lists and names belong
 * to one dataset. The id vectors carry the order, and the maps turn an id into its name.
 * groupName() differs: it queries the database on each call, using the snapshot's dataset id.
 */
#include "panels/models/StudyIndex.h"

#include "studydb/queries/GroupsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

StudyIndex* StudyIndex::instance()
{
    // The inner lambda runs once, so later calls return the pointer without reading the database
    // again.
    static StudyIndex* index = [] {
        static StudyIndex built;
        built.refresh();
        return &built;
    }();
    return index;
}

void StudyIndex::refresh()
{
    SorelSettings* settings = SorelSettings::instance();
    datasetId_ = sorel::currentDatasetId();
    SitesController sites;
    siteIds_ = sites.activeSiteIds(datasetId_);
    siteNames_ = sites.siteNameMap(datasetId_);
    releaseIds_ = GroupsReleasesController().designReleaseIds(datasetId_);
    releaseNames_ = ReleasesController().releaseNameMap(datasetId_);
    usingVirtualRelease_ = settings->value(sorel::UsingVirtualReleaseKey).toBool();
    studyType_ = settings->value(sorel::StudyTypeKey).toInt();
}

int StudyIndex::columnCount() const
{
    // With 5 active sites, survival gives 4 reaches, or 3 with a virtual release; capture gives 5,
    // or 4.
    const int n = siteIds_.size();
    switch (parameterKind_) {
    case Survival:
        return usingVirtualRelease_ ? n - 2 : n - 1;
    case Capture:
        return usingVirtualRelease_ ? n - 1 : n;
    default:
        return n;
    }
}

QString StudyIndex::siteName(int i) const
{
    // With a virtual release, row 0 reads siteIds_[1], so the last usable row is one lower. The
    // range check must therefore test the shifted position, not i.
    const int position = usingVirtualRelease_ ? i + 1 : i;
    if (position < 0 || position >= siteIds_.size())
        return QString();
    return siteNames_.value(siteIds_[position]);
}

QString StudyIndex::releaseName(int j) const
{
    if (j < 0 || j >= releaseIds_.size())
        return QString();
    return releaseNames_.value(releaseIds_[j]);
}

QString StudyIndex::groupName(int j) const
{
    // A design group without a release stands in the list as -1: it has no group of its own.
    const int releaseId = j >= 0 && j < releaseIds_.size() ? releaseIds_[j] : -1;
    if (releaseId < 0)
        return releaseGroupName(sorel::NoReleaseGroup);
    // A position outside the list has also become -1 above, so it yields the no-release name
    // without a query.
    return releaseGroupName(GroupsReleasesController().releaseGroup(datasetId_, releaseId));
}
