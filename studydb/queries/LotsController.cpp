/*
 * Lists the lots of a dataset and maintains the tag-life dataset stored on each lot row. A NULL in
 * that column marks an unmapped lot, and the readers turn it into 0. Changes to a whole dataset
 * are single UPDATE statements, whereas a list of individual mappings runs one prepared statement
 * once per pair.
 */
#include "studydb/queries/LotsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/TableData.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/LotModel.h"

using sorel::LotModel;
using sorel::sqlInt;
using sorel::StudyTables;

QVector<int> LotsController::lotIds(int datasetId)
{
    StudyTables tables{sorel::LotsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* lots = tables.model(sorel::LotsTable);
    // The order is by name, not by id: lots 1 "B" and 2 "A" come back as [2, 1], while lotNames is
    // walked as 1, 2. Positions in the two results therefore must not be matched with each other.
    return tables.intColumn(
        "SELECT " + lots->quotedColumnName(LotModel::IdColumn) + " FROM " + lots->tableName() +
        " WHERE " + lots->quotedColumnName(LotModel::DatasetIdColumn) + " = " + sqlInt(datasetId) +
        " ORDER BY " + lots->quotedColumnName(LotModel::NameColumn));
}

int LotsController::tagLifeDatasetId(int lotId)
{
    StudyTables tables{sorel::LotsTable};
    if (!tables.isReady())
        return 0;
    const zor::DbModel* lots = tables.model(sorel::LotsTable);
    // Both a NULL column and a missing row convert to 0, so the caller cannot tell an unmapped lot
    // from an unknown one.
    return tables.db()
        ->scalar("SELECT " + lots->quotedColumnName(LotModel::TagLifeDatasetIdColumn) + " FROM " +
                 lots->tableName() + " WHERE " + lots->quotedColumnName(LotModel::IdColumn) +
                 " = " + sqlInt(lotId))
        .toInt();
}

QMap<int, QString> LotsController::lotNames(int datasetId)
{
    StudyTables tables{sorel::LotsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* lots = tables.model(sorel::LotsTable);
    return tables.db()->queryMap(
        "SELECT " + lots->qualifiedColumnName(LotModel::IdColumn) + ", " +
        lots->qualifiedColumnName(LotModel::NameColumn) + " FROM " + lots->tableName() + " WHERE " +
        lots->qualifiedColumnName(LotModel::DatasetIdColumn) + " = " + sqlInt(datasetId) +
        " ORDER BY " + lots->qualifiedColumnName(LotModel::IdColumn));
}

int LotsController::setDefaultTagLifeDataset(int datasetId, int tagLifeDatasetId)
{
    StudyTables tables{sorel::LotsTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* lots = tables.model(sorel::LotsTable);
    const std::string tagLife = lots->columnName(LotModel::TagLifeDatasetIdColumn);
    // The IS NULL test keeps existing mappings, so a second call with another tag-life dataset
    // leaves the lots mapped by the first unchanged. A stored 0 is not NULL and is not matched
    // either. SQLite accepts only a bare column name on the left of SET, hence columnName instead
    // of the qualified form.
    return tables.db()->exec("UPDATE " + lots->tableName() + " SET " + tagLife + " = " +
                             sqlInt(tagLifeDatasetId) + " WHERE " + tagLife + " IS NULL AND " +
                             lots->columnName(LotModel::DatasetIdColumn) + " = " +
                             sqlInt(datasetId));
}

int LotsController::clearTagLifeDatasets(int datasetId)
{
    StudyTables tables{sorel::LotsTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* lots = tables.model(sorel::LotsTable);
    // Writing NULL rather than 0 returns the lots to the state that setDefaultTagLifeDataset looks
    // for.
    return tables.db()->exec("UPDATE " + lots->tableName() + " SET " +
                             lots->columnName(LotModel::TagLifeDatasetIdColumn) + " = NULL WHERE " +
                             lots->columnName(LotModel::DatasetIdColumn) + " = " +
                             sqlInt(datasetId));
}

QVector<LotsController::LotTagLife> LotsController::lotTagLifePairs(int datasetId)
{
    StudyTables tables{sorel::LotsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* lots = tables.model(sorel::LotsTable);
    zor::TableData data(
        tables.db(),
        lots->selectSql({LotModel::IdColumn}, lots->qualifiedColumnName(LotModel::DatasetIdColumn) +
                                                  " = " + sqlInt(datasetId)));
    QVector<LotTagLife> pairs;
    // The cells are addressed by the model's column constants, so the select has to return the
    // columns in the model's order.
    for (int row = 0; row < data.rows(); ++row)
        pairs.append({data.intValue(row, LotModel::IdColumn),
                      data.intValue(row, LotModel::TagLifeDatasetIdColumn)});
    return pairs;
}

int LotsController::setTagLifeDatasets(const QVector<LotTagLife>& pairs)
{
    StudyTables tables{sorel::LotsTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* lots = tables.model(sorel::LotsTable);
    zor::SqliteQuery update(tables.db());
    if (const int result =
            update.prepare("UPDATE " + lots->tableName() + " SET " +
                           lots->columnName(LotModel::TagLifeDatasetIdColumn) + " = ? WHERE " +
                           lots->columnName(LotModel::IdColumn) + " = ?"))
        return result;
    for (const LotTagLife& pair : pairs) {
        // The statement names the tag-life dataset before the lot, so the pair is bound back to
        // front.
        update.bindInt(1, pair.second);
        update.bindInt(2, pair.first);
        // Updates made before a failure stay unless the caller rolls back. A lot id without a row
        // changes nothing and still counts as done.
        if (const int result = update.step(); result != zor::SQL_DONE)
            return result;
        update.reset();
    }
    return 0;
}
