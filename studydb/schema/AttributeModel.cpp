/*
 * Sets up the attributes table with an id, an owning dataset and a name.
 */
#include "studydb/schema/AttributeModel.h"

namespace {

const std::string columnNames[] = {"id", "dataset_id", "name"};
// dataset_id has no REFERENCES clause here, unlike the one in releases.
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "VARCHAR(250)"};

} // namespace

AttributeModel::AttributeModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 3, db)
{
    setColumns(3, columnNames, columnTypes);
}
