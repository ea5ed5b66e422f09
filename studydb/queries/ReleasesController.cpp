/*
 * Answers questions about the releases of a dataset, mostly through one shared select that fixes
 * both the filter and the order by id. The lists of names and ids therefore run in parallel, and
 * other controllers can rely on position for which release came first or last. Nothing is cached,
 * so each call queries the table again.
 */
#include "studydb/queries/ReleasesController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/ReleaseModel.h"

using sorel::sqlInt;
using sorel::StudyTables;

namespace {

// "SELECT <columns> FROM releases WHERE dataset = d ORDER BY id"
std::string datasetReleasesSql(const zor::DbModel* releases, const std::string& columns,
                               int datasetId)
{
    // The column text goes into the statement as it stands, so callers build it from the model's
    // column names. Any list read through this select inherits its ascending id order.
    return "SELECT " + columns + " FROM " + releases->tableName() + " WHERE " +
           releases->qualifiedColumnName(ReleaseModel::DatasetIdColumn) + " = " +
           sqlInt(datasetId) + " ORDER BY " + releases->qualifiedColumnName(ReleaseModel::IdColumn);
}

} // namespace

ReleasesController::ReleasesController() = default;

QStringList ReleasesController::releaseNames(int datasetId)
{
    StudyTables tables{sorel::ReleasesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    // Entry i belongs to entry i of releaseIds, as long as the table does not change between the
    // two calls.
    return tables.stringColumn(datasetReleasesSql(
        releases, releases->qualifiedColumnName(ReleaseModel::NameColumn), datasetId));
}

QVector<int> ReleasesController::releaseIds(int datasetId)
{
    StudyTables tables{sorel::ReleasesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    // GroupsReleasesController builds its default groups on this order, taking index 0 as the
    // first release and the final index as the last.
    return tables.intColumn(datasetReleasesSql(
        releases, releases->qualifiedColumnName(ReleaseModel::IdColumn), datasetId));
}

QMap<int, QString> ReleasesController::releaseNameMap(int datasetId)
{
    StudyTables tables{sorel::ReleasesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    // The id is selected before the name because the first column becomes the map's key.
    return tables.db()->queryMap(
        datasetReleasesSql(releases,
                           releases->qualifiedColumnName(ReleaseModel::IdColumn) + ", " +
                               releases->qualifiedColumnName(ReleaseModel::NameColumn),
                           datasetId));
}

int ReleasesController::datasetIdOfRelease(int releaseId)
{
    StudyTables tables{sorel::ReleasesTable};
    if (!tables.isReady())
        return 0;
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    zor::TableData data(tables.db(), " select " +
                                         releases->quotedColumnName(ReleaseModel::DatasetIdColumn) +
                                         " from " + releases->tableName() + " where " +
                                         releases->quotedColumnName(ReleaseModel::IdColumn) +
                                         " = " + sqlInt(releaseId));
    // The query selects a single column, so the dataset id is at column 0 whatever its position in
    // the model.
    return data.intValue(0, 0);
}

int ReleasesController::releaseCount(int datasetId)
{
    // Counts the ids it has just read, so tables that are not ready give 0, the same as a dataset
    // without releases.
    return releaseIds(datasetId).size();
}
