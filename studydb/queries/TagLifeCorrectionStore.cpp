/*
 * Moves a tag-life correction between memory and the study database. Loading runs four SELECTs,
 * fills one map or set from each, and gives nothing unless all four end without a failure. Saving
 * is a single transaction of optional emptying, curves, result rows and iteration count, in that
 * order, where the first nonzero result stops the rest and undoes what went before. Only after the
 * commit are the settings told of the new count.
 */
#include "studydb/queries/TagLifeCorrectionStore.h"

#include "framework/db/RowCursor.h"
#include "framework/db/SqliteDb.h"
#include "studydb/queries/StudyTransaction.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

namespace {

// Each write in the open transaction: 0, or the first failure's error type.
int storeCurves(const std::vector<StoredCurve>& curves)
{
    TagLifeDatasetsController datasets;
    for (const StoredCurve& curve : curves) {
        // setCurve also sets the dataset's estimates flag to 1, so the curves must come after the
        // emptying, which sets every flag to 0.
        if (const int result =
                datasets.setCurve(curve.tagLifeDatasetId, curve.name, curve.truncationCount))
            return result;
    }
    return 0;
}

int storeResults(const CorrectionTables& results, TagLifeCorrectionsController& tables)
{
    for (const auto& [cell, estimate] : results.estimates) {
        if (const int result = tables.addEstimate(cell.bin, cell.site, estimate))
            return result;
    }
    for (const auto& [cell, variance] : results.variances) {
        if (const int result = tables.addVariance(cell.bin, cell.site, variance))
            return result;
    }
    // The row keeps the order of the map key, and load rebuilds the key from the same columns: the
    // covariance of cells (4, 1) and (5, 2) is stored as 4, 1, 5, 2 and the value.
    for (const auto& [pair, covariance] : results.covariances) {
        if (const int result = tables.addCovariance(pair.first.bin, pair.first.site,
                                                    pair.second.bin, pair.second.site, covariance))
            return result;
    }
    for (const CorrectionCell& cell : results.noDataCells) {
        if (const int result = tables.addNoData(cell.bin, cell.site))
            return result;
    }
    return 0;
}

} // namespace

bool TagLifeCorrectionStore::estimatesExist()
{
    return TagLifeDatasetsController().estimatesExist();
}

std::optional<CorrectionTables> TagLifeCorrectionStore::load(int datasetId)
{
    CorrectionTables stored;
    TagLifeCorrectionsController tables;
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    // Each table's rows, each row through take; false when the read failed, at once or part way.
    const auto read = [db](const std::string& sql, const auto& take) {
        zor::RowCursor rows(db, sql);
        // The loop ends both after the last row and on an error, so only failed tells a complete
        // read from a broken one.
        while (rows.next())
            take(rows);
        return !rows.failed();
    };
    // The chain stops at the first failed read, and the tables after it are not queried.
    const bool whole =
        read(tables.estimatesSql(datasetId),
             [&](const zor::RowCursor& row) {
                 stored.estimates[{row.intValue(0), row.intValue(1)}] = row.doubleValue(2);
             }) &&
        read(tables.variancesSql(datasetId),
             [&](const zor::RowCursor& row) {
                 stored.variances[{row.intValue(0), row.intValue(1)}] = row.doubleValue(2);
             }) &&
        read(tables.covariancesSql(datasetId),
             [&](const zor::RowCursor& row) {
                 stored.covariances[{{row.intValue(0), row.intValue(1)},
                                     {row.intValue(2), row.intValue(3)}}] = row.doubleValue(4);
             }) &&
        read(tables.noDataSql(datasetId), [&](const zor::RowCursor& row) {
            stored.noDataCells.insert(CorrectionCell{row.intValue(0), row.intValue(1)});
        });
    // A partly filled result is dropped whole. A dataset without stored rows still gives a value,
    // with four empty containers.
    if (!whole)
        return std::nullopt;
    return stored;
}

bool TagLifeCorrectionStore::save(const CorrectionTables& results,
                                  const std::vector<StoredCurve>& curves, int iterationsUsed,
                                  bool replace, QString* error)
{
    TagLifeCorrectionsController tables;
    zor::ZorSettings* settings = SorelSettings::instance();
    // Declared outside the lambda because the write is made in there, while publish needs it after
    // the commit.
    zor::ZorSettings::TransactionWrite used;
    const bool stored = writeInOneTransaction(
        [&] {
            if (replace) {
                if (const int result = tables.clearInTransaction())
                    return result;
            }
            if (const int result = storeCurves(curves))
                return result;
            if (const int result = storeResults(results, tables))
                return result;
            // Inside the transaction, so that the count is committed with the tables it
            // describes.
            used = settings->writeInTransaction(TagLifeBootstrapIterationsUsedKey, iterationsUsed);
            // Any nonzero value makes the transaction roll back, so a refused count undoes the
            // tables as well.
            return used.written ? 0 : -1;
        },
        error);
    // After a failure nothing is published, so the settings do not show a count whose tables were
    // rolled back.
    if (stored)
        settings->publish(used);
    return stored;
}

} // namespace sorel
