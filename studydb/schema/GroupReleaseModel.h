/*
 * Declares the schema that links groups to releases through two id columns at positions 1 and 2.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `groups_releases` table.
class GroupReleaseModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, GroupIdColumn, ReleaseIdColumn };

    explicit GroupReleaseModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
