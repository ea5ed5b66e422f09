#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `lots` table.
class LotModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, DatasetIdColumn, TagLifeDatasetIdColumn, NameColumn };

    explicit LotModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};

} // namespace sorel
