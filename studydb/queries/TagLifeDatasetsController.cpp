/*
 * Adds, reads, updates and removes tag-life datasets, and hands the first of them to the bins and
 * lots of a given dataset. Each operation looks up the connection and models anew, so an object
 * may be made before the database opens. Only removal opens a transaction here; curve and flag
 * updates join whichever one the caller has open. The estimates flag ties this table to the stored
 * correction: recording a curve raises it on one row, and emptying the correction lowers it on all
 * rows.
 */
#include "studydb/queries/TagLifeDatasetsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteBinder.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/TableData.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/queries/StudyTransaction.h"
#include "studydb/schema/TagLifeDatasetModel.h"
#include "studydb/schema/TagLifeDatumModel.h"

using sorel::sqlInt;
using sorel::StudyTables;

TagLifeDatasetsController::TagLifeDatasetsController() = default;

int TagLifeDatasetsController::addDataset(const QString& name)
{
    StudyTables tables{sorel::TagLifeDatasetsTable};
    if (!tables.isReady())
        return -1;
    zor::SqliteQuery insert(tables.db());
    if (tables.db()->prepareInsert(tables.model(sorel::TagLifeDatasetsTable), &insert) != 0)
        return -1;
    {
        // Besides its name, a new row starts with the fixed values none, -1 and 0. The inner block
        // ends the binder before the statement is stepped.
        zor::SqliteBinder binder(&insert);
        binder.bindString(1, name);
        binder.bindString(2, QStringLiteral("none"));
        binder.bindInt(3, -1);
        binder.bindInt(4, 0);
    }
    const bool written = insert.step() == zor::SQL_DONE;
    // Asked only after a finished insert, because after a failed one SQLite still reports the id
    // of an earlier insert.
    const int id = written ? insert.lastInsertId() : -1;
    insert.reset();
    return id;
}

QMap<int, QString> TagLifeDatasetsController::names()
{
    StudyTables tables{sorel::TagLifeDatasetsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* datasets = tables.model(sorel::TagLifeDatasetsTable);
    return tables.db()->queryMap(
        "SELECT " + datasets->qualifiedColumnName(TagLifeDatasetModel::IdColumn) + ", " +
        datasets->qualifiedColumnName(TagLifeDatasetModel::NameColumn) + " FROM " +
        datasets->tableName() + " ORDER BY " +
        datasets->qualifiedColumnName(TagLifeDatasetModel::NameColumn));
}

int TagLifeDatasetsController::count()
{
    // The map is keyed by id, so two datasets with the same name both count. The result is also 0
    // while the database is not ready.
    return names().size();
}

QString TagLifeDatasetsController::name(int id)
{
    StudyTables tables{sorel::TagLifeDatasetsTable};
    // U+FFFF is a Unicode noncharacter, so this answer differs from a stored name that is merely
    // empty.
    const QString missing(QChar(0xFFFF));
    if (!tables.isReady())
        return missing;
    const zor::DbModel* datasets = tables.model(sorel::TagLifeDatasetsTable);
    zor::TableData data(tables.db(),
                        "SELECT " + datasets->qualifiedColumnName(TagLifeDatasetModel::NameColumn) +
                            " FROM " + datasets->tableName() + " WHERE " +
                            datasets->qualifiedColumnName(TagLifeDatasetModel::IdColumn) + " = " +
                            sqlInt(id));
    return data.rows() > 0 ? data.stringValue(0, 0) : missing;
}

QString TagLifeDatasetsController::curveName(int id)
{
    StudyTables tables{sorel::TagLifeDatasetsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* datasets = tables.model(sorel::TagLifeDatasetsTable);
    zor::TableData data(
        tables.db(), "select " + datasets->columnName(TagLifeDatasetModel::SurvivalCurveColumn) +
                         " from " + datasets->tableName() + " where " +
                         datasets->columnName(TagLifeDatasetModel::IdColumn) + " = " + sqlInt(id));
    return data.stringValue(0, 0);
}

bool TagLifeDatasetsController::estimatesExist()
{
    StudyTables tables{sorel::TagLifeDatasetsTable};
    if (!tables.isReady())
        return false;
    const zor::DbModel* datasets = tables.model(sorel::TagLifeDatasetsTable);
    // A correction marks the datasets it used, which need not include the first one.
    zor::TableData data(tables.db(),
                        "select " + datasets->columnName(TagLifeDatasetModel::IdColumn) + " from " +
                            datasets->tableName() + " where " +
                            datasets->columnName(TagLifeDatasetModel::EstimatesExistColumn) +
                            " = 1 limit 1");
    return data.rows() > 0;
}

int TagLifeDatasetsController::setCurve(int id, const QString& curveName, int truncationCount)
{
    StudyTables tables{sorel::TagLifeDatasetsTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* datasets = tables.model(sorel::TagLifeDatasetsTable);
    zor::SqliteQuery update(tables.db());
    // The curve name is bound as a parameter, so quotes in it cannot break the statement; the
    // integers are written straight into the text.
    if (const int result = update.prepare(
            "update " + datasets->tableName() + " set " +
            datasets->columnName(TagLifeDatasetModel::SurvivalCurveColumn) + " = ?, " +
            datasets->columnName(TagLifeDatasetModel::TruncationCountColumn) + " = " +
            sqlInt(truncationCount) + ", " +
            datasets->columnName(TagLifeDatasetModel::EstimatesExistColumn) + " = 1 where " +
            datasets->columnName(TagLifeDatasetModel::IdColumn) + " = " + sqlInt(id)))
        return result;
    if (const int result = update.bindString(1, curveName.toStdString()))
        return result;
    const int result = update.step();
    // An update that matches no row also ends in SQL_DONE, so an unknown id gives 0 and changes
    // nothing.
    return result == zor::SQL_DONE ? 0 : result;
}

int TagLifeDatasetsController::setEstimatesExist(int value)
{
    StudyTables tables{sorel::TagLifeDatasetsTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* datasets = tables.model(sorel::TagLifeDatasetsTable);
    // There is no where clause: the value goes to every dataset, whichever of them the correction
    // used.
    return tables.db()->exec("update " + datasets->tableName() + " set " +
                             datasets->columnName(TagLifeDatasetModel::EstimatesExistColumn) +
                             " = " + sqlInt(value));
}

int TagLifeDatasetsController::firstId()
{
    StudyTables tables{sorel::TagLifeDatasetsTable};
    if (!tables.isReady())
        return 0;
    const zor::DbModel* datasets = tables.model(sorel::TagLifeDatasetsTable);
    // MIN over an empty table is NULL, which becomes 0 here, the same answer as for a database
    // that is not ready.
    return tables.db()
        ->scalar("SELECT MIN(" + datasets->columnName(TagLifeDatasetModel::IdColumn) + ") FROM " +
                 datasets->tableName())
        .toInt();
}

bool TagLifeDatasetsController::removeDataset(int id, QString* error)
{
    return sorel::writeInOneTransaction(
        [id] {
            StudyTables tables{sorel::TagLifeDatasetsTable, sorel::TagLifeDataTable};
            if (!tables.isReady())
                return -1;
            const zor::DbModel* datasets = tables.model(sorel::TagLifeDatasetsTable);
            const zor::DbModel* data = tables.model(sorel::TagLifeDataTable);
            // Both deletes share the transaction, so a failure of the second brings the dataset's
            // row back. An id that matches nothing still counts as success.
            if (const int result = tables.db()->exec(datasets->deleteSql(
                    datasets->qualifiedColumnName(TagLifeDatasetModel::IdColumn) + " = " +
                    sqlInt(id))))
                return result;
            return tables.db()->exec(data->deleteSql(
                data->qualifiedColumnName(TagLifeDatumModel::TagLifeDatasetIdColumn) + " = " +
                sqlInt(id)));
        },
        error);
}

int TagLifeDatasetsController::assignFirstToDataset(int datasetId, bool reassign)
{
    const int datasets = count();
    // With no tag-life dataset there is nothing to assign, so bins and lots are only cleared and
    // the call ends with 0. With reassign they are cleared first and given the default afterwards;
    // otherwise the clearing is skipped.
    if (datasets == 0 || reassign) {
        if (const int result = BinsController().clearTagLifeDatasets(datasetId))
            return result;
        if (const int result = LotsController().clearTagLifeDatasets(datasetId))
            return result;
        if (datasets == 0)
            return 0;
    }
    // First means the lowest id: with tag-life datasets 4 and 7, both calls below receive 4. The
    // bins go first, and when they fail the lots are not touched.
    const int first = firstId();
    if (const int result = BinsController().setDefaultTagLifeDataset(datasetId, first))
        return result;
    return LotsController().setDefaultTagLifeDataset(datasetId, first);
}
