/*
 * Numbers the four columns of the table that links tags to attribute groups, so that a column can
 * be addressed by position.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `attributes_groups_tags` table.
class AttributeGroupTagModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, TagCodeColumn, AttributeGroupIdColumn, TagIdColumn };

    explicit AttributeGroupTagModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};

} // namespace sorel
