/*
 * Looks up the attributes of one dataset with a single query and returns them as a map.
 */
#include "studydb/queries/DatasetAttributesController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/AttributeModel.h"

using sorel::sqlInt;
using sorel::StudyTables;

QMap<int, QString> DatasetAttributesController::attributes(int datasetId)
{
    const StudyTables tables{sorel::AttributesTable};
    // Tables that are not ready give the same empty map as a dataset without attributes, so
    // callers cannot tell the two cases apart.
    if (!tables.isReady())
        return {};
    const zor::DbModel* table = tables.model(sorel::AttributesTable);
    return tables.db()->queryMap(
        "SELECT " + table->qualifiedColumnName(AttributeModel::IdColumn) + ", " +
        table->qualifiedColumnName(AttributeModel::NameColumn) + " FROM " + table->tableName() +
        " WHERE " + table->qualifiedColumnName(AttributeModel::DatasetIdColumn) + " = " +
        sqlInt(datasetId) + " ORDER BY " + table->qualifiedColumnName(AttributeModel::IdColumn));
}
