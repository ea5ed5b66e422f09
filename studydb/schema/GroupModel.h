#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `groups` table: the four release groups (release roles), whose
// codes are their ids (no key of their own). The name's type is stored as
// "VARCHAR (50)", with its blank, in every existing study file.
class GroupModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, NameColumn };

    explicit GroupModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
