/*
 * Declares the variance schema, where a row names its bin and site directly and holds no id of an
 * estimate row.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `tag_life_correction_variances` table.
class TagLifeCorrectionVarianceModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, BinIdColumn, SiteIdColumn, VarianceColumn };

    explicit TagLifeCorrectionVarianceModel(const std::string& tableName,
                                            zor::SqliteDb* db = nullptr);
};

} // namespace sorel
