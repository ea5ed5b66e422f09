/*
 * Declares the schema of a table whose rows carry a bin and a site but no number, hence three
 * columns and not four.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `tagLife_correction_no_data` table.
class TagLifeCorrectionNoDataModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, BinIdColumn, SiteIdColumn };

    explicit TagLifeCorrectionNoDataModel(const std::string& tableName,
                                          zor::SqliteDb* db = nullptr);
};

} // namespace sorel
