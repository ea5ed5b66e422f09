/*
 * Declares the schema of pure_travel_times, with the same column positions as total_travel_times,
 * so the two enums agree number for number.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `pure_travel_times` table.
class PureTravelTimeModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, TagIdColumn, SiteIdColumn, TimeToVirtualColumn, TimeColumn };

    explicit PureTravelTimeModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};

} // namespace sorel
