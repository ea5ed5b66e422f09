/*
 * Declares the two-column data_templates schema, with enum values that match the positions in its
 * column lists.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `data_templates` table.
class DataTemplateModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, NumFieldsColumn };

    explicit DataTemplateModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
