/*
 * Hands the base class four columns that tie a tag, by code and by id, to an attribute group.
 */
#include "studydb/schema/AttributeGroupTagModel.h"

namespace sorel {

namespace {

const std::string columnNames[] = {"id", "tag_code", "attribute_group_id", "tag_id"};
// SQLite does not enforce the 20 in VARCHAR(20); longer text is stored whole.
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "VARCHAR(20)", "INTEGER",
                                   "INTEGER"};

} // namespace

AttributeGroupTagModel::AttributeGroupTagModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 4, db)
{
    setColumns(4, columnNames, columnTypes);
}

} // namespace sorel
