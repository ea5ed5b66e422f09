/*
 * Finds or creates the row for a given field count, so that files with the same count share one
 * template id.
 */
#include "studydb/queries/DataTemplatesController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/DataTemplateModel.h"

DataTemplatesController::DataTemplatesController() = default;

int DataTemplatesController::templateId(int numFields)
{
    sorel::StudyTables tables{sorel::DataTemplatesTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* templates = tables.model(sorel::DataTemplatesTable);
    const QVariant existing = tables.db()->scalar(
        "SELECT " + templates->qualifiedColumnName(DataTemplateModel::IdColumn) + " FROM " +
        templates->tableName() + " WHERE " +
        templates->qualifiedColumnName(DataTemplateModel::NumFieldsColumn) + " = " +
        sorel::sqlInt(numFields));
    // An existing row ends the call here. A first call with 12 inserts a row, and a later call
    // with 12 returns its id instead of adding another.
    if (existing.isValid())
        return existing.toInt();
    zor::SqliteQuery insert(tables.db());
    if (tables.db()->prepareInsert(templates, &insert) != 0)
        return -1;
    insert.bindInt(1, numFields);
    insert.step();
    // Read after the step, since the new row's id exists only once the insert has run.
    return insert.lastInsertId();
}
