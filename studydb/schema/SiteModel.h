#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `sites` table.
class SiteModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, DatasetIdColumn, SequenceColumn, NameColumn, ActiveColumn };

    explicit SiteModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
