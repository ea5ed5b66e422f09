/*
 * Declares the tag_life_datasets schema; its name is at position 1, where datasets has the name at
 * 2.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `tag_life_datasets` table.
class TagLifeDatasetModel : public zor::DbModel {
public:
    enum Column {
        IdColumn = 0,
        NameColumn,
        SurvivalCurveColumn,
        TruncationCountColumn,
        EstimatesExistColumn
    };

    explicit TagLifeDatasetModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
