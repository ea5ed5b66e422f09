/*
 * Describes the lots table, where a row points to both a dataset and a tag life dataset.
 */
#include "studydb/schema/LotModel.h"

namespace sorel {

namespace {

// Positions 2 and 3 agree with BinModel, but position 1 is a dataset here and a release there.
const std::string columnNames[] = {"id", "dataset_id", "tag_life_dataset_id", "name"};
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "INTEGER",
                                   "TEXT"};

} // namespace

LotModel::LotModel(const std::string& tableName, zor::SqliteDb* db) : zor::DbModel(tableName, 4, db)
{
    setColumns(4, columnNames, columnTypes);
}

} // namespace sorel
