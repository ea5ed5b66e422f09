/*
 * Defines the two columns of the data_templates table for the base class.
 */
#include "studydb/schema/DataTemplateModel.h"

namespace {

const std::string columnNames[] = {"id", "num_fields"};
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER"};

} // namespace

DataTemplateModel::DataTemplateModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 2, db)
{
    // The count 2 is also given to the base constructor above; a third column changes both.
    setColumns(2, columnNames, columnTypes);
}
