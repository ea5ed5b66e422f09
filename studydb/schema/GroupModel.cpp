/*
 * Describes the two columns of the groups table.
 */
#include "studydb/schema/GroupModel.h"

namespace {

const std::string columnNames[] = {"id", "name"};
// Without PRIMARY KEY, SQLite neither assigns these ids nor refuses duplicates.
const std::string columnTypes[] = {"INTEGER", "VARCHAR (50)"};

} // namespace

GroupModel::GroupModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 2, db)
{
    setColumns(2, columnNames, columnTypes);
}
