/*
 * Describes the five columns of tag_life_datasets.
 */
#include "studydb/schema/TagLifeDatasetModel.h"

namespace {

const std::string columnNames[] = {"id", "name", "survival_curve", "truncation_count",
                                   "estimates_exist"};
// estimates_exist is INTEGER while the active flags of sites and tags are BOOL; SQLite stores the
// numbers 0 and 1 alike in both.
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "TEXT", "TEXT", "INTEGER",
                                   "INTEGER"};

} // namespace

TagLifeDatasetModel::TagLifeDatasetModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 5, db)
{
    setColumns(5, columnNames, columnTypes);
}
