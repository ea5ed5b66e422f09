/*
 * Gathers the connection and the requested table models in one pass over their ids, then serves
 * one-column reads over that connection. A missing connection or a single missing model makes the
 * set not ready, while the models that were found stay available.
 */
#include "studydb/queries/StudyTables.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "studydb/schema/SorelDB.h"

namespace sorel {

StudyTables::StudyTables(std::initializer_list<int> tableIds)
{
    SorelDB* manager = SorelDB::instance();
    db_ = manager->sqliteDb();
    ready_ = db_ != nullptr;
    for (int id : tableIds) {
        // An id outside 0 to TableCount - 1 reaches neither the registry nor the array, and counts
        // as a missing model.
        zor::DbModel* table = id >= 0 && id < TableCount ? manager->model(id) : nullptr;
        if (table)
            models_[static_cast<std::size_t>(id)] = table;
        else
            ready_ = false;
    }
}

zor::DbModel* StudyTables::model(int tableId) const
{
    if (tableId < 0 || tableId >= TableCount)
        return nullptr;
    // Null too for a table the constructor was not asked for, since the array starts out all null.
    return models_[static_cast<std::size_t>(tableId)];
}

QVector<int> StudyTables::intColumn(const std::string& sql) const
{
    QVector<int> values;
    if (!db_)
        return values;
    zor::TableData data(db_, sql);
    for (int row = 0; row < data.rows(); ++row)
        values.append(data.intValue(row, 0));
    return values;
}

QStringList StudyTables::stringColumn(const std::string& sql) const
{
    QStringList values;
    if (!db_)
        return values;
    zor::TableData data(db_, sql);
    for (int row = 0; row < data.rows(); ++row)
        values.append(data.stringValue(row, 0));
    return values;
}

} // namespace sorel
