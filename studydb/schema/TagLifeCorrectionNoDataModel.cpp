/*
 * Describes a table of bin and site pairs that has no value column.
 */
#include "studydb/schema/TagLifeCorrectionNoDataModel.h"

namespace sorel {

namespace {

// The pair sits at 1 and 2, as in the variance table; a row tells something just by being there.
const std::string columnNames[] = {"id", "bin_id", "site_id"};
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "INTEGER"};

} // namespace

TagLifeCorrectionNoDataModel::TagLifeCorrectionNoDataModel(const std::string& tableName,
                                                           zor::SqliteDb* db)
    : zor::DbModel(tableName, 3, db)
{
    setColumns(3, columnNames, columnTypes);
}

} // namespace sorel
