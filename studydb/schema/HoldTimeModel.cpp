/*
 * Describes hold_times, which stores three times for a tag at a site.
 */
#include "studydb/schema/HoldTimeModel.h"

namespace sorel {

namespace {

// time comes before time_to_virtual here; total_travel_times has them the other way round.
const std::string columnNames[] = {"id",   "tag_id",          "site_id",
                                   "time", "time_to_virtual", "hold_time"};
const std::string columnTypes[] = {
    "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "INTEGER", "DOUBLE", "DOUBLE", "DOUBLE"};

} // namespace

HoldTimeModel::HoldTimeModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 6, db)
{
    setColumns(6, columnNames, columnTypes);
}

} // namespace sorel
