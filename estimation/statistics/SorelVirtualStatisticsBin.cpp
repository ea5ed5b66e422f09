#include "estimation/statistics/SorelVirtualStatisticsBin.h"

#include "framework/db/DbModel.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/DetModel.h"
#include "studydb/schema/TagModel.h"

namespace sorel {

namespace {

std::string virtualBinTagsSql(int binId, int firstSiteId)
{
    StudyTables tables{TagsTable, DetsTable};
    if (!tables.isReady())
        return std::string();
    const zor::DbModel* tags = tables.model(TagsTable);
    const zor::DbModel* dets = tables.model(DetsTable);
    return "select " + tags->qualifiedColumnName(TagModel::IdColumn) + " from " +
           tags->tableName() + " join " + dets->tableName() + " on " +
           dets->qualifiedColumnName(DetModel::TagIdColumn) + " = " +
           tags->qualifiedColumnName(TagModel::IdColumn) + " where " +
           dets->qualifiedColumnName(DetModel::SiteIdColumn) + " = " + sqlInt(firstSiteId) +
           " and " + dets->qualifiedColumnName(DetModel::HistColumn) + " = 1 and " +
           tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " + sqlInt(binId) + " and " +
           tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1";
}

} // namespace

SorelVirtualStatisticsBin::SorelVirtualStatisticsBin(int binId)
{
    const int datasetId =
        ReleasesController().datasetIdOfRelease(BinsController().releaseIdOfBin(binId));
    int firstSiteId = -1;
    const QVector<int> sites = sitesAfterFirst(datasetId, &firstSiteId);
    load(virtualBinTagsSql(binId, firstSiteId), sites);
}

} // namespace sorel
