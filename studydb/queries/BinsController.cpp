/*
 * Reads the bins of a release or dataset and writes their mapping to tag-life datasets. A bin row
 * holds a release id but no dataset id is read from it, so questions about a dataset go through
 * the releases table: the reads share a join fragment and two of the updates share a subquery. An
 * unmapped bin has NULL in its tag-life column, and the methods depend on that: one update fills
 * the NULLs, another restores them, and the reads differ in how they treat them. Each method opens
 * its own StudyTables, which must list each table its SQL fragments use.
 */
#include "studydb/queries/BinsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/TableData.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/ReleaseModel.h"

using sorel::BinModel;
using sorel::sqlInt;
using sorel::StudyTables;

namespace {

// " FROM bins JOIN releases ON bin's release = release WHERE release's dataset = d "
std::string datasetBinsSql(const StudyTables& tables, int datasetId)
{
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    // The fragment starts and ends with a space, so callers can put a select list straight before
    // it and a GROUP BY straight after it. Both tables must have been named when the caller opened
    // its StudyTables.
    return " FROM " + bins->tableName() + " JOIN " + releases->tableName() + " ON " +
           bins->qualifiedColumnName(BinModel::ReleaseIdColumn) + " = " +
           releases->qualifiedColumnName(ReleaseModel::IdColumn) + " WHERE " +
           releases->qualifiedColumnName(ReleaseModel::DatasetIdColumn) + " = " +
           sqlInt(datasetId) + " ";
}

// "release_id IN (SELECT id FROM releases WHERE dataset_id = d)"
std::string inDatasetReleasesSql(const StudyTables& tables, int datasetId)
{
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    // This is a bare condition that a caller can place after WHERE or AND. The updates use it
    // because the join fragment above brings its own FROM and WHERE.
    return bins->columnName(BinModel::ReleaseIdColumn) + " IN (SELECT " +
           releases->columnName(ReleaseModel::IdColumn) + " FROM " + releases->tableName() +
           " WHERE " + releases->columnName(ReleaseModel::DatasetIdColumn) + " = " +
           sqlInt(datasetId) + ")";
}

} // namespace

int BinsController::firstBinId(int datasetId)
{
    StudyTables tables{sorel::BinsTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return 0;
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    // The query has no ORDER BY, so which bin comes first is up to the database. A dataset without
    // bins yields no value, which converts to 0.
    return tables.db()
        ->scalar("SELECT  " + bins->qualifiedColumnName(BinModel::IdColumn) +
                 datasetBinsSql(tables, datasetId))
        .toInt();
}

QVector<int> BinsController::binIds(int releaseId)
{
    StudyTables tables{sorel::BinsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    return tables.intColumn(
        "select " + bins->quotedColumnName(BinModel::IdColumn) + " from " + bins->tableName() +
        " where " + bins->quotedColumnName(BinModel::ReleaseIdColumn) + " = " + sqlInt(releaseId) +
        " order by " + bins->quotedColumnName(BinModel::NameColumn));
}

// Ordered by id, unlike binIds, which orders by name; the bins found may belong to different
// releases and datasets.
QVector<int> BinsController::binIdsOfTagLifeDataset(int tagLifeDatasetId)
{
    StudyTables tables{sorel::BinsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    return tables.intColumn(
        "select " + bins->quotedColumnName(BinModel::IdColumn) + " from " + bins->tableName() +
        " where " + bins->quotedColumnName(BinModel::TagLifeDatasetIdColumn) + " = " +
        sqlInt(tagLifeDatasetId) + " order by " + bins->quotedColumnName(BinModel::IdColumn));
}

int BinsController::releaseIdOfBin(int binId)
{
    StudyTables tables{sorel::BinsTable};
    if (!tables.isReady())
        return 0;
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    zor::TableData data(tables.db(),
                        " select " + bins->quotedColumnName(BinModel::ReleaseIdColumn) + " from " +
                            bins->tableName() + " where " +
                            bins->quotedColumnName(BinModel::IdColumn) + " = " + sqlInt(binId));
    // Ids are looked up by a single row at most, and a missing row reads as 0, the same result as
    // for tables that are not ready.
    return data.intValue(0, 0);
}

int BinsController::tagLifeDatasetCount(int datasetId)
{
    StudyTables tables{sorel::BinsTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return 0;
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    // COUNT (DISTINCT ...) ignores NULL, so bins mapped to 4, 4, 7 and NULL give 2.
    return tables.db()
        ->scalar("SELECT COUNT (DISTINCT " +
                 bins->qualifiedColumnName(BinModel::TagLifeDatasetIdColumn) + ")" +
                 datasetBinsSql(tables, datasetId))
        .toInt();
}

// Unlike the count above, SELECT DISTINCT keeps NULL as a value of its own. Bins mapped to 4, 4, 7
// and NULL give three entries, with 0 for the unmapped one, so the size of this list can be one
// more than tagLifeDatasetCount.
QVector<int> BinsController::tagLifeDatasetIds(int datasetId)
{
    StudyTables tables{sorel::BinsTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    return tables.intColumn("SELECT DISTINCT " +
                            bins->qualifiedColumnName(BinModel::TagLifeDatasetIdColumn) +
                            datasetBinsSql(tables, datasetId));
}

QMap<int, QString> BinsController::binNames(int releaseId)
{
    StudyTables tables{sorel::BinsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    return tables.db()->queryMap(
        "SELECT " + bins->qualifiedColumnName(BinModel::IdColumn) + ", " +
        bins->qualifiedColumnName(BinModel::NameColumn) + " FROM " + bins->tableName() + " WHERE " +
        bins->qualifiedColumnName(BinModel::ReleaseIdColumn) + " = " + sqlInt(releaseId) +
        " ORDER BY " + bins->qualifiedColumnName(BinModel::IdColumn));
}

bool BinsController::hasSeveralBinsPerRelease(int datasetId)
{
    StudyTables tables{sorel::BinsTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return false;
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    const std::string releaseId = bins->qualifiedColumnName(BinModel::ReleaseIdColumn);
    // No space is needed before GROUP BY, as the shared fragment already ends with one.
    zor::TableData data(tables.db(), "SELECT " + releaseId + ", COUNT(*) AS num_bins" +
                                         datasetBinsSql(tables, datasetId) + "GROUP BY " +
                                         releaseId);
    // One row per release, with the count in column 1. Counts of 1, 1 and 2 give true at the third
    // row; a dataset without bins gives no rows and so false.
    for (int row = 0; row < data.rows(); ++row) {
        if (data.intValue(row, 1) > 1)
            return true;
    }
    return false;
}

// Fills gaps only: the IS NULL condition leaves bins that already have a mapping untouched. To
// replace existing mappings, clearTagLifeDatasets has to run first.
int BinsController::setDefaultTagLifeDataset(int datasetId, int tagLifeDatasetId)
{
    StudyTables tables{sorel::BinsTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    const std::string tagLife = bins->columnName(BinModel::TagLifeDatasetIdColumn);
    return tables.db()->exec("UPDATE " + bins->tableName() + " SET " + tagLife + " = " +
                             sqlInt(tagLifeDatasetId) + " WHERE " + tagLife + " IS NULL AND " +
                             inDatasetReleasesSql(tables, datasetId));
}

// Writes NULL rather than 0, because setDefaultTagLifeDataset finds unmapped bins by IS NULL and
// tagLifeDatasetCount would count a 0 as a dataset.
int BinsController::clearTagLifeDatasets(int datasetId)
{
    StudyTables tables{sorel::BinsTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    return tables.db()->exec("UPDATE " + bins->tableName() + " SET " +
                             bins->columnName(BinModel::TagLifeDatasetIdColumn) + " = NULL WHERE " +
                             inDatasetReleasesSql(tables, datasetId));
}

// Turns each lot id into its name and runs one prepared update per pair, matching bins by that
// name. Pairs are applied in order, so if two lots share a name the later pair wins. Updates made
// before a failing one are not undone here.
int BinsController::setTagLifeDatasetsByName(const QVector<LotTagLife>& pairs, int datasetId)
{
    const QMap<int, QString> lotNames = LotsController().lotNames(datasetId);
    StudyTables tables{sorel::BinsTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    zor::SqliteQuery update(tables.db());
    // A nonzero result means the statement could not be prepared; it is returned before any bin is
    // changed.
    if (const int result =
            update.prepare("UPDATE " + bins->tableName() + " SET " +
                           bins->columnName(BinModel::TagLifeDatasetIdColumn) + " = ? WHERE " +
                           bins->columnName(BinModel::NameColumn) + " = ?"))
        return result;
    for (const LotTagLife& pair : pairs) {
        update.bindInt(1, pair.second);
        // A lot id absent from the map gives an empty name, so its pair can only match bins whose
        // name is empty.
        update.bindString(2, lotNames.value(pair.first).toStdString());
        if (const int result = update.step(); result != zor::SQL_DONE)
            return result;
        // SQLite accepts new bindings only after a stepped statement has been reset, so this must
        // stay at the end of each pass.
        update.reset();
    }
    return 0;
}
