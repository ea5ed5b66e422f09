/*
 * Gives the attribute_groups table its four column names and SQL types, in the order of the Column
 * enum, so NameColumn, 2, finds "name".
 */
#include "studydb/schema/AttributeGroupModel.h"

namespace sorel {

namespace {

const std::string columnNames[] = {"id", "attribute_id", "name", "selected"};
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "TEXT", "BOOL"};

} // namespace

AttributeGroupModel::AttributeGroupModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 4, db)
{
    setColumns(4, columnNames, columnTypes);
}

} // namespace sorel
