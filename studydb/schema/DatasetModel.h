/*
 * Declares the datasets schema; NameColumn is 2 here, as in attributes and releases.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `datasets` table.
class DatasetModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, DataTemplateIdColumn, NameColumn };

    explicit DatasetModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
