/*
 * Writes, empties and selects the rows of the four correction tables. Rows go in through one
 * shared insert that binds ids and then doubles by position, while the select texts are only built
 * here and run by the caller. Since the tables know bins but not datasets, each select reaches its
 * dataset by joining bins and releases. The connection and the models are looked up once, in the
 * constructor; when one of them is missing, the public methods give an error or an empty text.
 */
#include "studydb/queries/TagLifeCorrectionsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteBinder.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/SqliteTransaction.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/ReleaseModel.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TagLifeCorrectionCovarianceModel.h"
#include "studydb/schema/TagLifeCorrectionEstimateModel.h"
#include "studydb/schema/TagLifeCorrectionNoDataModel.h"
#include "studydb/schema/TagLifeCorrectionVarianceModel.h"

using namespace sorel;

TagLifeCorrectionsController::TagLifeCorrectionsController()
{
    StudyTables tables{BinsTable,
                       ReleasesTable,
                       TagLifeCorrectionEstimatesTable,
                       TagLifeCorrectionVariancesTable,
                       TagLifeCorrectionCovariancesTable,
                       TagLifeCorrectionNoDataTable};
    // Plain pointers are copied out of the local set, so this object neither owns nor refreshes
    // them: one made before the database opened stays not ready.
    db_ = tables.db();
    manager_ = SorelDB::instance();
    bins_ = tables.model(BinsTable);
    releases_ = tables.model(ReleasesTable);
    estimates_ = tables.model(TagLifeCorrectionEstimatesTable);
    variances_ = tables.model(TagLifeCorrectionVariancesTable);
    covariances_ = tables.model(TagLifeCorrectionCovariancesTable);
    noData_ = tables.model(TagLifeCorrectionNoDataTable);
}

bool TagLifeCorrectionsController::isReady() const
{
    return db_ && bins_ && releases_ && estimates_ && variances_ && covariances_ && noData_;
}

int TagLifeCorrectionsController::clear(QString* error)
{
    if (!isReady()) {
        if (error)
            *error = noStudyDatabaseText();
        return -1;
    }
    return zor::inOneTransaction(
        db_, [this] { return clearInTransaction(); }, error);
}

int TagLifeCorrectionsController::clearInTransaction()
{
    // Checked here as well as in clear, since a caller with a transaction of its own enters at
    // this point.
    if (!isReady())
        return -1;
    if (const int result = deleteRows())
        return result;
    // The flags are lowered in the same transaction as the rows are deleted, so no dataset claims
    // estimates whose rows are gone.
    return TagLifeDatasetsController().setEstimatesExist(0);
}

int TagLifeCorrectionsController::deleteRows()
{
    // A failure part way leaves the earlier tables emptied until the surrounding transaction is
    // rolled back.
    for (const zor::DbModel* table : {estimates_, variances_, covariances_, noData_}) {
        if (const int result = db_->clearTable(table))
            return result;
    }
    return 0;
}

int TagLifeCorrectionsController::insertRow(zor::DbModel* table, std::initializer_list<int> ids,
                                            std::initializer_list<double> values)
{
    if (!isReady())
        return -1;
    zor::SqliteQuery insert(db_);
    if (const int result = db_->prepareInsert(table, &insert))
        return result;
    {
        zor::SqliteBinder binder(&insert);
        // SQLite counts parameters from 1, and one counter runs through both lists. For a
        // covariance the four ids take 1 to 4 and the value takes 5; for a no-data cell the ids
        // take 1 and 2 and the second loop does nothing.
        int position = 1;
        for (int id : ids) {
            if (const int result = binder.bindInt(position++, id))
                return result;
        }
        for (double value : values) {
            if (const int result = binder.bindDouble(position++, value))
                return result;
        }
    }
    // A finished insert reports SQL_DONE, which is not 0, so success is tested against that code
    // and turned into 0 below.
    if (const int result = insert.step(); result != zor::SQL_DONE)
        return result;
    insert.reset();
    return 0;
}

int TagLifeCorrectionsController::addEstimate(int binId, int siteId, double estimate)
{
    return insertRow(estimates_, {binId, siteId}, {estimate});
}

int TagLifeCorrectionsController::addVariance(int binId, int siteId, double variance)
{
    return insertRow(variances_, {binId, siteId}, {variance});
}

int TagLifeCorrectionsController::addCovariance(int bin1Id, int site1Id, int bin2Id, int site2Id,
                                                double covariance)
{
    return insertRow(covariances_, {bin1Id, site1Id, bin2Id, site2Id}, {covariance});
}

int TagLifeCorrectionsController::addNoData(int binId, int siteId)
{
    return insertRow(noData_, {binId, siteId}, {});
}

std::string TagLifeCorrectionsController::datasetJoinSql(const zor::DbModel* table, int binColumn,
                                                         int datasetId) const
{
    // The inner joins lead from row to bin to release, so a row whose bin or release does not
    // exist is not returned. For dataset 3 the text ends by comparing the release's dataset id
    // with 3.
    return " from " + table->tableName() + " join " + bins_->tableName() + " on " +
           table->qualifiedColumnName(binColumn) + " = " +
           bins_->qualifiedColumnName(BinModel::IdColumn) + " join " + releases_->tableName() +
           " on " + bins_->qualifiedColumnName(BinModel::ReleaseIdColumn) + " = " +
           releases_->qualifiedColumnName(ReleaseModel::IdColumn) + " where " +
           releases_->qualifiedColumnName(ReleaseModel::DatasetIdColumn) + " = " +
           sqlInt(datasetId);
}

namespace {

// "select <table>.<c1>, <table>.<c2>, ..."
std::string selectColumns(const zor::DbModel* table, std::initializer_list<int> columns)
{
    std::string sql = "select ";
    for (int column : columns) {
        // The comma is decided by comparing column values, not positions, so the first column must
        // not occur again in the list. Columns a, b and c of table t give "select t.a, t.b, t.c".
        if (column != *columns.begin())
            sql += ", ";
        sql += table->qualifiedColumnName(column);
    }
    return sql;
}

} // namespace

std::string TagLifeCorrectionsController::estimatesSql(int datasetId) const
{
    if (!isReady())
        return {};
    using M = TagLifeCorrectionEstimateModel;
    return selectColumns(estimates_, {M::BinIdColumn, M::SiteIdColumn, M::EstimateColumn}) +
           datasetJoinSql(estimates_, M::BinIdColumn, datasetId);
}

std::string TagLifeCorrectionsController::variancesSql(int datasetId) const
{
    if (!isReady())
        return {};
    using M = TagLifeCorrectionVarianceModel;
    return selectColumns(variances_, {M::BinIdColumn, M::SiteIdColumn, M::VarianceColumn}) +
           datasetJoinSql(variances_, M::BinIdColumn, datasetId);
}

std::string TagLifeCorrectionsController::covariancesSql(int datasetId) const
{
    if (!isReady())
        return {};
    using M = TagLifeCorrectionCovarianceModel;
    // Only the first bin is joined, so the dataset of the second bin plays no part in the choice
    // of rows.
    return selectColumns(covariances_, {M::Bin1IdColumn, M::Site1IdColumn, M::Bin2IdColumn,
                                        M::Site2IdColumn, M::CovarianceColumn}) +
           datasetJoinSql(covariances_, M::Bin1IdColumn, datasetId);
}

std::string TagLifeCorrectionsController::noDataSql(int datasetId) const
{
    if (!isReady())
        return {};
    using M = TagLifeCorrectionNoDataModel;
    // There is no value column to select: that the row exists is the whole information about the
    // cell.
    return selectColumns(noData_, {M::BinIdColumn, M::SiteIdColumn}) +
           datasetJoinSql(noData_, M::BinIdColumn, datasetId);
}
