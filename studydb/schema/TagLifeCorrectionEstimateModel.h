/*
 * Declares the schema that holds an estimate with its bin and site, placed like the variance
 * table, with the value at position 3.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `tag_life_correction_estimates` table.
class TagLifeCorrectionEstimateModel : public zor::DbModel {
public:
    enum Column { IdColumn = 0, BinIdColumn, SiteIdColumn, EstimateColumn };

    explicit TagLifeCorrectionEstimateModel(const std::string& tableName,
                                            zor::SqliteDb* db = nullptr);
};

} // namespace sorel
