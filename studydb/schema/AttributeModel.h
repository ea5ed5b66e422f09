/*
 * Declares the column positions of the attributes table, which must match the order of the names
 * given to setColumns.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `attributes` table.
class AttributeModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, DatasetIdColumn, NameColumn };

    explicit AttributeModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
