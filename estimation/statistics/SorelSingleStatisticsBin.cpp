#include "estimation/statistics/SorelSingleStatisticsBin.h"

#include "framework/db/DbModel.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/TagModel.h"

namespace sorel {

namespace {

std::string binTagsSql(int binId)
{
    StudyTables tables{TagsTable};
    if (!tables.isReady())
        return std::string();
    const zor::DbModel* tags = tables.model(TagsTable);
    return "select " + tags->columnName(TagModel::IdColumn) + " from " + tags->tableName() +
           " where " + tags->columnName(TagModel::BinIdColumn) + " = " + sqlInt(binId) + " and " +
           tags->columnName(TagModel::ActiveColumn) + " = 1";
}

} // namespace

SorelSingleStatisticsBin::SorelSingleStatisticsBin(int binId, const QVector<int>& siteIds)
{
    load(binTagsSql(binId), siteIds);
}

} // namespace sorel
