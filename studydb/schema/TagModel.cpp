/*
 * Describes the eight columns of the tags table and passes them to the base class.
 */
#include "studydb/schema/TagModel.h"

namespace {

// SorelDB indexes dataset_id and tagcode by their numbers, 1 and 3, so a name inserted before them
// must be inserted in Column too.
const std::string columnNames[] = {"id",         "dataset_id",      "bin_id",
                                   "tagcode",    "activation_time", "release_time",
                                   "input_line", "active"};
// tagcode has a text type, so a code made up of digits is not turned into a number.
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT",
                                   "INTEGER REFERENCES datasets(id) ON DELETE CASCADE",
                                   "INTEGER",
                                   "VARCHAR(20)",
                                   "DOUBLE",
                                   "DOUBLE",
                                   "INTEGER",
                                   "BOOL"};

} // namespace

TagModel::TagModel(const std::string& tableName, zor::SqliteDb* db) : zor::DbModel(tableName, 8, db)
{
    setColumns(8, columnNames, columnTypes);
}
