#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `bins` table.
class BinModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, ReleaseIdColumn, TagLifeDatasetIdColumn, NameColumn };

    explicit BinModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};

} // namespace sorel
