#include "studydb/queries/TagLifeCorrectionStore.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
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

CorrectionTables TagLifeCorrectionStore::load(int datasetId)
{
    CorrectionTables stored;
    TagLifeCorrectionsController tables;
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    zor::TableData rows;
    db->query(&rows, tables.estimatesSql(datasetId));
    for (int row = 0; row < rows.rows(); ++row)
        stored.estimates[{rows.intValue(row, 0), rows.intValue(row, 1)}] = rows.doubleValue(row, 2);
    db->query(&rows, tables.variancesSql(datasetId));
    for (int row = 0; row < rows.rows(); ++row)
        stored.variances[{rows.intValue(row, 0), rows.intValue(row, 1)}] = rows.doubleValue(row, 2);
    db->query(&rows, tables.covariancesSql(datasetId));
    for (int row = 0; row < rows.rows(); ++row)
        stored.covariances[{{rows.intValue(row, 0), rows.intValue(row, 1)},
                            {rows.intValue(row, 2), rows.intValue(row, 3)}}] =
            rows.doubleValue(row, 4);
    db->query(&rows, tables.noDataSql(datasetId));
    for (int row = 0; row < rows.rows(); ++row)
        stored.noDataCells.insert(CorrectionCell{rows.intValue(row, 0), rows.intValue(row, 1)});
    return stored;
}

bool TagLifeCorrectionStore::save(const CorrectionTables& results,
                                  const std::vector<StoredCurve>& curves, int iterationsUsed,
                                  bool replace, QString* error)
{
    TagLifeCorrectionsController tables;
    zor::ZorSettings* settings = SorelSettings::instance();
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
            return used.written ? 0 : -1;
        },
        error);
    if (stored)
        settings->publish(used);
    return stored;
}

} // namespace sorel
