#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `dets` table: one detection code (as text) and time per tag and
// site.
class DetModel : public zor::DbModel {
public:
    enum Column {
        IdColumn = 0,
        DatasetIdColumn,
        TagIdColumn,
        SiteIdColumn,
        HistColumn,
        TimeColumn,
        InputLineColumn
    };

    explicit DetModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
