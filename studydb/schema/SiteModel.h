#pragma once

#include "framework/db/DbModel.h"

#include <string>

// Schema of the `sites` table. Older files lack `active`; the start-up upgrade
// adds it with the text default 'true', so readers accept 'true' as well as 1.
class SiteModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, DatasetIdColumn, SequenceColumn, NameColumn, ActiveColumn };

    explicit SiteModel(const std::string& tableName, zor::SqliteDb* db = nullptr);
};
