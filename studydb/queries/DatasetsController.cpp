/*
 * Inserts dataset rows and looks up their names by id, opening the study tables afresh in each
 * call that reaches the database. Both single-id lookups go through the full id-to-name map, so no
 * result is kept between calls.
 */
#include "studydb/queries/DatasetsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/DatasetModel.h"

using sorel::StudyTables;

DatasetsController::DatasetsController() = default;

int DatasetsController::addDataset(const QString& name, int dataTemplateId)
{
    StudyTables tables{sorel::DatasetsTable};
    if (!tables.isReady())
        return -1;
    zor::SqliteQuery insert(tables.db());
    if (tables.db()->prepareInsert(tables.model(sorel::DatasetsTable), &insert) != 0)
        return -1;
    // The parameter numbers follow the model's insert statement, template id first and name
    // second, which is the reverse of this method's argument order.
    insert.bindInt(1, dataTemplateId);
    insert.bindString(2, name.toStdString());
    if (insert.step() != zor::SQL_DONE)
        return -1;
    return insert.lastInsertId();
}

QMap<int, QString> DatasetsController::names()
{
    StudyTables tables{sorel::DatasetsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* datasets = tables.model(sorel::DatasetsTable);
    // The result is a QMap, so callers walk it by ascending id, whatever order the query delivers.
    return tables.db()->queryMap("SELECT " + datasets->qualifiedColumnName(DatasetModel::IdColumn) +
                                 ", " + datasets->qualifiedColumnName(DatasetModel::NameColumn) +
                                 " FROM " + datasets->tableName() + " ORDER BY " +
                                 datasets->qualifiedColumnName(DatasetModel::NameColumn));
}

QString DatasetsController::name(int id)
{
    return names().value(id);
}

bool DatasetsController::exists(int id)
{
    return names().contains(id);
}
