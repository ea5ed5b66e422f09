#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `tag_life_data` table.
class TagLifeDatumModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, TagLifeDatasetIdColumn, TimeColumn };

    explicit TagLifeDatumModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
