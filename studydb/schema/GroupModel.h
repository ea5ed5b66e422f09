#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `groups` table.
class GroupModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, NameColumn };

    explicit GroupModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
