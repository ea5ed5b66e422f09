/*
 * Reads one tag-life dataset's times with a single sorted SELECT and keeps those usable as failure
 * times. An unopened database and a dataset without rows both give an empty list.
 */
#include "studydb/queries/TagLifeDataController.h"

#include "framework/db/DbModel.h"
#include "framework/db/TableData.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/TagLifeDatumModel.h"

#include <cmath>

QVector<double> TagLifeDataController::failureTimes(int tagLifeDatasetId)
{
    sorel::StudyTables tables{sorel::TagLifeDataTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* data = tables.model(sorel::TagLifeDataTable);
    const zor::TableData stored(
        tables.db(), "SELECT " + data->columnName(TagLifeDatumModel::TimeColumn) + " FROM " +
                         data->tableName() + " WHERE " +
                         data->qualifiedColumnName(TagLifeDatumModel::TagLifeDatasetIdColumn) +
                         " = " + sorel::sqlInt(tagLifeDatasetId) + " ORDER BY " +
                         data->qualifiedColumnName(TagLifeDatumModel::TimeColumn));
    QVector<double> times;
    for (int row = 0; row < stored.rows(); ++row) {
        // The loader stores a value such as "1.2.3" as text and an overlong number as
        // infinity: neither is a failure time.
        bool number = false;
        const double time = stored.value(row, 0).toDouble(&number);
        // The SELECT did the sorting, and skipping rows keeps that order. Stored times -1, 0, 3.5
        // and 7 give 3.5 and 7, since zero is refused along with negative values.
        if (number && std::isfinite(time) && time > 0.0)
            times.append(time);
    }
    return times;
}
