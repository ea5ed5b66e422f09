/*
 * Declares the column positions of the tags table.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `tags` table.
class TagModel : public zor::DbModel {
public:
    enum Column {
        IdColumn = 0,
        DatasetIdColumn,
        BinIdColumn,
        TagcodeColumn,
        ActivationTimeColumn,
        ReleaseTimeColumn,
        InputLineColumn,
        // This is 7 here but 4 in SiteModel, so the two ActiveColumn values cannot stand in for
        // each other.
        ActiveColumn
    };

    explicit TagModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
