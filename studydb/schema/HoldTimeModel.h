/*
 * Declares the column positions of the hold_times table.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `hold_times` table.
class HoldTimeModel : public zor::DbModel {
public:
    enum Column {
        IdColumn = 0,
        TagIdColumn,
        SiteIdColumn,
        // This is 3 here but 4 in PureTravelTimeModel and TotalTravelTimeModel, so use the enum of
        // the table being read.
        TimeColumn,
        TimeToVirtualColumn,
        HoldTimeColumn
    };

    explicit HoldTimeModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};

} // namespace sorel
