/*
 * Describes the covariance table, in which a row holds one value for two bin and site pairs.
 */
#include "studydb/schema/TagLifeCorrectionCovarianceModel.h"

namespace sorel {

namespace {

// Positions 1 and 2 are the first pair, 3 and 4 the second, and 5 the covariance.
const std::string columnNames[] = {"id",       "bin_1_id",  "site_1_id",
                                   "bin_2_id", "site_2_id", "covariance"};
const std::string columnTypes[] = {
    "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "INTEGER", "INTEGER", "INTEGER", "DOUBLE"};

} // namespace

TagLifeCorrectionCovarianceModel::TagLifeCorrectionCovarianceModel(const std::string& tableName,
                                                                   zor::SqliteDb* db)
    : zor::DbModel(tableName, 6, db)
{
    setColumns(6, columnNames, columnTypes);
}

} // namespace sorel
