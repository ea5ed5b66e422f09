#include "studydb/queries/TagLifeDataController.h"

#include "framework/db/DbModel.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/TagLifeDatumModel.h"

QVector<double> TagLifeDataController::failureTimes(int tagLifeDatasetId)
{
    sorel::StudyTables tables{sorel::TagLifeDataTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* data = tables.model(sorel::TagLifeDataTable);
    return tables.doubleColumn(
        "SELECT " + data->columnName(TagLifeDatumModel::TimeColumn) + " FROM " + data->tableName() +
        " WHERE " + data->qualifiedColumnName(TagLifeDatumModel::TagLifeDatasetIdColumn) + " = " +
        sorel::sqlInt(tagLifeDatasetId) + " ORDER BY " +
        data->qualifiedColumnName(TagLifeDatumModel::TimeColumn));
}
