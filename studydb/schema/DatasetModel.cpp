/*
 * Describes the datasets table, whose id column is named in the REFERENCES clauses of dets,
 * releases, sites and tags.
 */
#include "studydb/schema/DatasetModel.h"

namespace {

const std::string columnNames[] = {"id", "data_template_id", "name"};
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "VARCHAR(250)"};

} // namespace

DatasetModel::DatasetModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 3, db)
{
    setColumns(3, columnNames, columnTypes);
}
