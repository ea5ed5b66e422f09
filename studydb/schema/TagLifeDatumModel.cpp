/*
 * Describes the three columns of tag_life_data, with the time as a DOUBLE, and passes them to the
 * base class with their count.
 */
#include "studydb/schema/TagLifeDatumModel.h"

namespace {

const std::string columnNames[] = {"id", "tag_life_dataset_id", "time"};
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT",
                                   "INTEGER REFERENCES datasets(id) ON DELETE CASCADE", "DOUBLE"};

} // namespace

TagLifeDatumModel::TagLifeDatumModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 3, db)
{
    setColumns(3, columnNames, columnTypes);
}
