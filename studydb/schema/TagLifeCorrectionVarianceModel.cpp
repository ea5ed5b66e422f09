/*
 * Describes the variance table: a bin, a site and a value next to the row's id.
 */
#include "studydb/schema/TagLifeCorrectionVarianceModel.h"

namespace sorel {

namespace {

const std::string columnNames[] = {"id", "bin_id", "site_id", "variance"};
// DOUBLE gives the column REAL affinity in SQLite, so a whole number such as 2 is read back as
// 2.0.
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "INTEGER",
                                   "DOUBLE"};

} // namespace

TagLifeCorrectionVarianceModel::TagLifeCorrectionVarianceModel(const std::string& tableName,
                                                               zor::SqliteDb* db)
    : zor::DbModel(tableName, 4, db)
{
    setColumns(4, columnNames, columnTypes);
}

} // namespace sorel
