#include "estimation/statistics/SorelVirtualStatisticsRelease.h"

#include "framework/db/DbModel.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/DetModel.h"
#include "studydb/schema/TagModel.h"

namespace sorel {

namespace {

std::string virtualReleaseTagsSql(int releaseId, int firstSiteId)
{
    StudyTables tables{TagsTable, BinsTable, DetsTable};
    if (!tables.isReady())
        return std::string();
    const zor::DbModel* tags = tables.model(TagsTable);
    const zor::DbModel* bins = tables.model(BinsTable);
    const zor::DbModel* dets = tables.model(DetsTable);
    return "select " + tags->qualifiedColumnName(TagModel::IdColumn) + " from " +
           tags->tableName() + " join " + bins->tableName() + " on " +
           tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
           bins->qualifiedColumnName(BinModel::IdColumn) + " join " + dets->tableName() + " on " +
           tags->qualifiedColumnName(TagModel::IdColumn) + " = " +
           dets->qualifiedColumnName(DetModel::TagIdColumn) + " where " +
           bins->qualifiedColumnName(BinModel::ReleaseIdColumn) + " = " + sqlInt(releaseId) +
           " and " + dets->qualifiedColumnName(DetModel::SiteIdColumn) + " = " +
           sqlInt(firstSiteId) + " and " + dets->qualifiedColumnName(DetModel::HistColumn) +
           " = 1 and " + tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1";
}

} // namespace

SorelVirtualStatisticsRelease::SorelVirtualStatisticsRelease(int releaseId)
{
    int firstSiteId = -1;
    const QVector<int> sites =
        sitesAfterFirst(ReleasesController().datasetIdOfRelease(releaseId), &firstSiteId);
    load(virtualReleaseTagsSql(releaseId, firstSiteId), sites);
}

} // namespace sorel
