/*
 * Describes the five columns of the sites table, with active last.
 */
#include "studydb/schema/SiteModel.h"

namespace {

// A new name must go in at the same position in Column, because SorelDB finds active by its
// number, 4.
const std::string columnNames[] = {"id", "dataset_id", "sequence", "name", "active"};
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT",
                                   "INTEGER REFERENCES datasets(id) ON DELETE CASCADE", "INT",
                                   "VARCHAR(250)", "BOOL"};

} // namespace

SiteModel::SiteModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 5, db)
{
    setColumns(5, columnNames, columnTypes);
}
