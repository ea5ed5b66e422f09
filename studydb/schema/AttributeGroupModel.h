#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `attribute_groups` table.
class AttributeGroupModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, AttributeIdColumn, NameColumn, SelectedColumn };

    explicit AttributeGroupModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};

} // namespace sorel
