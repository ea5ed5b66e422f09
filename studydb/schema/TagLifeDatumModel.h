#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `tag_life_data` table: one failure time per row. The reference
// clause of tag_life_dataset_id names datasets, as existing files have it; no
// reference is enforced.
class TagLifeDatumModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, TagLifeDatasetIdColumn, TimeColumn };

    explicit TagLifeDatumModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
