/*
 * Declares the total_travel_times schema, where time_to_virtual comes before time, at positions 3
 * and 4.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `total_travel_times` table.
class TotalTravelTimeModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, TagIdColumn, SiteIdColumn, TimeToVirtualColumn, TimeColumn };

    explicit TotalTravelTimeModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};

} // namespace sorel
