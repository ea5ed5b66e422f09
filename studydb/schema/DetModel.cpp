/*
 * Describes the seven columns of dets to the base class, name and type paired by index.
 */
#include "studydb/schema/DetModel.h"

namespace {

const std::string columnNames[] = {"id",   "dataset_id", "tag_id",    "site_id",
                                   "hist", "time",       "input_line"};
// SQLite acts on ON DELETE CASCADE only while foreign_keys is on for the connection. hist, at
// index 4, is text, so leading zeros of a code are kept.
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT",
                                   "INTEGER REFERENCES datasets(id) ON DELETE CASCADE",
                                   "INTEGER",
                                   "INTEGER",
                                   "VARCHAR(10)",
                                   "DOUBLE",
                                   "INTEGER"};

} // namespace

DetModel::DetModel(const std::string& tableName, zor::SqliteDb* db) : zor::DbModel(tableName, 7, db)
{
    setColumns(7, columnNames, columnTypes);
}
