/*
 * Declares the releases schema, whose three column positions equal those of AttributeModel.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `releases` table.
class ReleaseModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, DatasetIdColumn, NameColumn };

    explicit ReleaseModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
