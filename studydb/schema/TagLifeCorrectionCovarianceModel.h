/*
 * Declares the schema for covariances between two bin and site pairs.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <string>

namespace sorel {

// Schema of the `tag_life_correction_covariances` table.
class TagLifeCorrectionCovarianceModel : public zor::DbModel {
public:
    enum Column {
        IdColumn = 0,
        Bin1IdColumn,
        Site1IdColumn,
        // Swapping the two pairs gives a different row; nothing in the column types marks the two
        // as equal.
        Bin2IdColumn,
        Site2IdColumn,
        CovarianceColumn
    };

    explicit TagLifeCorrectionCovarianceModel(const std::string& tableName,
                                              zor::SqliteDb* db = nullptr);
};

} // namespace sorel
