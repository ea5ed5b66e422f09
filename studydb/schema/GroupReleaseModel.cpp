/*
 * Sets up the table that pairs a group id with a release id, one pair per row.
 */
#include "studydb/schema/GroupReleaseModel.h"

namespace {

const std::string columnNames[] = {"id", "group_id", "release_id"};
// The types put no uniqueness rule on the two ids, so a pair can be stored twice.
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "INTEGER"};

} // namespace

GroupReleaseModel::GroupReleaseModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 3, db)
{
    setColumns(3, columnNames, columnTypes);
}
