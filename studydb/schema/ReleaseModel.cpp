/*
 * Describes the releases table, which ties a release to its dataset.
 */
#include "studydb/schema/ReleaseModel.h"

namespace {

const std::string columnNames[] = {"id", "dataset_id", "name"};
// The REFERENCES clause rides in the type text, since setColumns is given just names and types.
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT",
                                   "INTEGER REFERENCES datasets(id) ON DELETE CASCADE",
                                   "VARCHAR(250)"};

} // namespace

ReleaseModel::ReleaseModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 3, db)
{
    setColumns(3, columnNames, columnTypes);
}
