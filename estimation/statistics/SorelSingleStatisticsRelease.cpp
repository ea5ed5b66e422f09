#include "estimation/statistics/SorelSingleStatisticsRelease.h"

#include "framework/db/DbModel.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/TagModel.h"

namespace sorel {

namespace {

std::string releaseTagsSql(int releaseId)
{
    StudyTables tables{TagsTable, BinsTable};
    if (!tables.isReady())
        return std::string();
    const zor::DbModel* tags = tables.model(TagsTable);
    const zor::DbModel* bins = tables.model(BinsTable);
    return "select " + tags->qualifiedColumnName(TagModel::IdColumn) + " from " +
           tags->tableName() + " join " + bins->tableName() + " on " +
           tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
           bins->qualifiedColumnName(BinModel::IdColumn) + " where " +
           bins->qualifiedColumnName(BinModel::ReleaseIdColumn) + " = " + sqlInt(releaseId) +
           " and " + tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1";
}

} // namespace

SorelSingleStatisticsRelease::SorelSingleStatisticsRelease(int releaseId,
                                                           const QVector<int>& siteIds)
{
    load(releaseTagsSql(releaseId), siteIds);
}

} // namespace sorel
