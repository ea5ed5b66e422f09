/*
 * Describes total_travel_times, which stores two times for a tag at a site.
 */
#include "studydb/schema/TotalTravelTimeModel.h"

namespace sorel {

namespace {

// Both times are DOUBLE, so mixing up positions 3 and 4 would raise no type error.
const std::string columnNames[] = {"id", "tag_id", "site_id", "time_to_virtual", "time"};
const std::string columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER", "INTEGER",
                                   "DOUBLE", "DOUBLE"};

} // namespace

TotalTravelTimeModel::TotalTravelTimeModel(const std::string& tableName, zor::SqliteDb* db)
    : zor::DbModel(tableName, 5, db)
{
    setColumns(5, columnNames, columnTypes);
}

} // namespace sorel
