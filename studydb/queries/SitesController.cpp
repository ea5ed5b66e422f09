/*
 * Reads the sites of a dataset, stores which of them are active and adds the active column to an
 * older sites table. The selects share one builder that orders by id, and that order ties a
 * position in a flag list to a site. The id list of the dataset asked for last is kept in the
 * controller and also serves setSitesActive; the other reads query each time.
 */
#include "studydb/queries/SitesController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/SiteModel.h"
#include "studydb/schema/SorelDB.h"

#include <algorithm>

using sorel::sqlInt;
using sorel::StudyTables;

namespace {

// "SELECT <columns> FROM sites WHERE dataset = d [AND condition] ORDER BY id"
std::string datasetSitesSql(const zor::DbModel* sites, const std::string& columns, int datasetId,
                            const std::string& condition = std::string())
{
    // The condition is appended directly after the dataset number, so it has to bring its own
    // leading space and AND.
    return "SELECT " + columns + " FROM " + sites->tableName() + " WHERE " +
           sites->qualifiedColumnName(SiteModel::DatasetIdColumn) + " = " + sqlInt(datasetId) +
           condition + " ORDER BY " + sites->qualifiedColumnName(SiteModel::IdColumn);
}

} // namespace

SitesController::SitesController() = default;

SitesController::SitesController(zor::DbModel* sitesModel) : zor::DbController(sitesModel)
{
}

QStringList SitesController::siteNames(int datasetId)
{
    StudyTables tables{sorel::SitesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* sites = tables.model(sorel::SitesTable);
    return tables.stringColumn(
        datasetSitesSql(sites, sites->qualifiedColumnName(SiteModel::NameColumn), datasetId));
}

const QVector<int>& SitesController::siteIds(int datasetId)
{
    // The key starts at -1, so asking for dataset -1 on a new controller gives the empty list
    // without a query. Callers get a reference to the member, whose contents change once another
    // dataset is asked for.
    if (datasetId == datasetId_)
        return siteIds_;
    datasetId_ = datasetId;
    siteIds_.clear();
    StudyTables tables{sorel::SitesTable};
    if (tables.isReady()) {
        const zor::DbModel* sites = tables.model(sorel::SitesTable);
        siteIds_ = tables.intColumn(
            datasetSitesSql(sites, sites->qualifiedColumnName(SiteModel::IdColumn), datasetId));
    }
    return siteIds_;
}

QVector<int> SitesController::activeSiteIds(int datasetId)
{
    StudyTables tables{sorel::SitesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* sites = tables.model(sorel::SitesTable);
    const std::string active = sites->qualifiedColumnName(SiteModel::ActiveColumn);
    // Two spellings count as active because setSitesActive writes 1 or 0 while the added column
    // defaults to the text 'true'. The parentheses keep the OR inside the dataset filter; without
    // them, active sites of other datasets would match too.
    return tables.intColumn(
        datasetSitesSql(sites, sites->qualifiedColumnName(SiteModel::IdColumn), datasetId,
                        " AND (" + active + " = 'true' OR " + active + " = 1)"));
}

QMap<int, QString> SitesController::siteNameMap(int datasetId)
{
    StudyTables tables{sorel::SitesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* sites = tables.model(sorel::SitesTable);
    return tables.db()->queryMap(
        datasetSitesSql(sites,
                        sites->qualifiedColumnName(SiteModel::IdColumn) + ", " +
                            sites->qualifiedColumnName(SiteModel::NameColumn),
                        datasetId));
}

int SitesController::setSitesActive(int datasetId, const QVector<bool>& flags)
{
    StudyTables tables{sorel::SitesTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* sites = tables.model(sorel::SitesTable);
    // The flags carry no ids, so they are matched by position with this ascending list. For sites
    // 11, 12 and 13, the flags true and false write 1 to 11 and 0 to 12 and leave 13 alone.
    const QVector<int>& ids = siteIds(datasetId);
    zor::SqliteQuery update(tables.db());
    if (const int result = update.prepare(
            "UPDATE " + sites->tableName() + " SET " + sites->columnName(SiteModel::ActiveColumn) +
            " = ? WHERE " + sites->qualifiedColumnName(SiteModel::IdColumn) + " = ?"))
        return result;
    // Taking the shorter length also ignores flags beyond the last site.
    const int count = std::min(ids.size(), flags.size());
    for (int i = 0; i < count; ++i) {
        update.bindInt(1, flags[i] ? 1 : 0);
        update.bindInt(2, ids[i]);
        // Flags written before a failure stay unless the caller rolls back.
        if (const int result = update.step(); result != zor::SQL_DONE)
            return result;
        update.reset();
    }
    return 0;
}

void SitesController::addActiveColumn()
{
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    if (!model_ || !db)
        return;
    // SQLite adds a NOT NULL column only with a default that is not NULL, and existing rows then
    // read that default. The statement's result is not looked at, so the call can be repeated on a
    // table that already has the column.
    db->exec("ALTER TABLE " + model_->tableName() + " ADD COLUMN " +
             model_->columnName(SiteModel::ActiveColumn) + " BOOL NOT NULL DEFAULT 'true'");
}
