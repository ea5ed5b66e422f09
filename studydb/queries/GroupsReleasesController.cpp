/*
 * Keeps the assignment of releases to release groups as (group, release) pairs in a link table and
 * answers from it according to the study design. Reads for one dataset go through the joined query
 * in releaseIds, on which the single-release getters, the design list, the group lookup and the
 * completeness check are built. The two replacing methods delete first and then insert through a
 * shared helper. None of this opens a transaction, so a caller that needs all or nothing has to
 * hold one around the call.
 */
#include "studydb/queries/GroupsReleasesController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/TableData.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/GroupModel.h"
#include "studydb/schema/GroupReleaseModel.h"
#include "studydb/schema/ReleaseModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDesign.h"
#include "studydb/settings/StudyType.h"

using sorel::sqlInt;
using sorel::StudyTables;

namespace {

// Reads the setting on each call, so a change of design takes effect with the next query.
bool usingVirtualRelease()
{
    return SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool();
}

// Writes the pairs through the table's insert statement; no transaction of its own.
// The error type of the first failing write; 0 when every pair was inserted.
int insertPairs(zor::SqliteDb* db, const zor::DbModel* groupsReleases,
                const QVector<GroupsReleasesController::GroupRelease>& pairs)
{
    zor::SqliteQuery insert(db);
    if (const int result = db->prepareInsert(groupsReleases, &insert))
        return result;
    for (const auto& pair : pairs) {
        insert.bindInt(1, pair.first);
        insert.bindInt(2, pair.second);
        // Pairs inserted before the failing one stay in the table unless the caller rolls back. An
        // empty list writes nothing and gives 0.
        if (const int result = insert.step(); result != zor::SQL_DONE)
            return result;
        insert.reset();
    }
    return 0;
}

} // namespace

GroupsReleasesController::GroupsReleasesController() = default;

QVector<int> GroupsReleasesController::releaseIds(int datasetId, int group)
{
    StudyTables tables{sorel::GroupsTable, sorel::GroupsReleasesTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* groups = tables.model(sorel::GroupsTable);
    const zor::DbModel* groupsReleases = tables.model(sorel::GroupsReleasesTable);
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    const std::string releaseId = releases->qualifiedColumnName(ReleaseModel::IdColumn);
    const std::string groupId = groups->qualifiedColumnName(GroupModel::IdColumn);
    // The dataset is matched through the releases table, because the link rows are only asked for
    // a group and a release. The inner join to groups drops assignments whose group has no row
    // there, so the fixed group rows must exist for a release to be found. The ascending release
    // id is what makes the first entry the lowest one for firstReleaseId.
    return tables.intColumn(
        "SELECT " + releaseId + " FROM " + groupsReleases->tableName() + " JOIN " +
        groups->tableName() + " ON " +
        groupsReleases->qualifiedColumnName(GroupReleaseModel::GroupIdColumn) + " = " + groupId +
        " JOIN " + releases->tableName() + " ON " +
        groupsReleases->qualifiedColumnName(GroupReleaseModel::ReleaseIdColumn) + " = " +
        releaseId + " WHERE " + groupId + " = " + sqlInt(group) + " AND " +
        releases->qualifiedColumnName(ReleaseModel::DatasetIdColumn) + " = " + sqlInt(datasetId) +
        " ORDER BY " + groupId + ", " + releaseId);
}

QVector<int> GroupsReleasesController::virtualReleaseIds(int datasetId)
{
    return releaseIds(datasetId, sorel::V1Group);
}

int GroupsReleasesController::firstReleaseId(int datasetId, int group)
{
    const QVector<int> ids = releaseIds(datasetId, group);
    // A group holding releases 4 and 7 gives 4. The -1 stands for an empty group and also for
    // tables that are not ready.
    return ids.isEmpty() ? -1 : ids.first();
}

int GroupsReleasesController::r1ReleaseId(int datasetId)
{
    return firstReleaseId(datasetId, sorel::R1Group);
}

int GroupsReleasesController::r2ReleaseId(int datasetId)
{
    return firstReleaseId(datasetId, sorel::R2Group);
}

int GroupsReleasesController::r3ReleaseId(int datasetId)
{
    return firstReleaseId(datasetId, sorel::R3Group);
}

bool GroupsReleasesController::isVirtualRelease(int datasetId, int releaseId)
{
    return virtualReleaseIds(datasetId).contains(releaseId);
}

QVector<int> GroupsReleasesController::designReleaseIds(int datasetId)
{
    const bool virtualRelease = usingVirtualRelease();
    QVector<int> ids;
    // V1 contributes all its ids and nothing when it is empty, while each of the other roles
    // appends exactly one entry. With releases 1 and 2 in V1, 3 in R2 and none in R3, the triple
    // design gives [1, 2, 3, -1].
    if (isReleaseRoleUsed(sorel::V1Group, virtualRelease))
        ids += virtualReleaseIds(datasetId);
    if (isReleaseRoleUsed(sorel::R1Group, virtualRelease))
        ids.append(r1ReleaseId(datasetId));
    if (isReleaseRoleUsed(sorel::R2Group, virtualRelease))
        ids.append(r2ReleaseId(datasetId));
    if (isReleaseRoleUsed(sorel::R3Group, virtualRelease))
        ids.append(r3ReleaseId(datasetId));
    return ids;
}

int GroupsReleasesController::releaseGroup(int datasetId, int releaseId)
{
    // The order of the tests decides for a release that stands in several groups. A lone release
    // that serves V1, R2 and R3 of a triple design is reported as R2.
    if (releaseId == r2ReleaseId(datasetId))
        return sorel::R2Group;
    if (releaseId == r3ReleaseId(datasetId))
        return sorel::R3Group;
    // The default for a single release stores the same release under R1 and V1, so the setting
    // alone picks which of the two groups is consulted and reported.
    if (!usingVirtualRelease())
        return releaseId == r1ReleaseId(datasetId) ? sorel::R1Group : sorel::NoReleaseGroup;
    return isVirtualRelease(datasetId, releaseId) ? sorel::V1Group : sorel::NoReleaseGroup;
}

bool GroupsReleasesController::isGroupDefinitionComplete(int datasetId, int studyType,
                                                         bool usingVirtualRelease)
{
    // Design and virtual-release choice come in as arguments, the parameter hiding the helper
    // function of the same name, so a combination can be checked without being stored in the
    // settings. The choice matters to the single-release design alone; the paired one needs R1 and
    // R2, the triple one V1, R2 and R3.
    switch (studyType) {
    case sorel::SingleReleaseStudy:
        return usingVirtualRelease ? !virtualReleaseIds(datasetId).isEmpty()
                                   : r1ReleaseId(datasetId) != -1;
    case sorel::PairedReleaseStudy:
        return r1ReleaseId(datasetId) != -1 && r2ReleaseId(datasetId) != -1;
    case sorel::TripleReleaseStudy:
        return !virtualReleaseIds(datasetId).isEmpty() && r2ReleaseId(datasetId) != -1 &&
               r3ReleaseId(datasetId) != -1;
    default:
        return false;
    }
}

QVector<GroupsReleasesController::GroupRelease> GroupsReleasesController::groupReleasePairs()
{
    StudyTables tables{sorel::GroupsReleasesTable};
    if (!tables.isReady())
        return {};
    const bool virtualRelease = usingVirtualRelease();
    zor::TableData data(tables.db(), tables.model(sorel::GroupsReleasesTable)->selectAllSql());
    QVector<GroupRelease> pairs;
    for (int row = 0; row < data.rows(); ++row) {
        const int group = data.intValue(row, GroupReleaseModel::GroupIdColumn);
        // Rows of unused groups stay in the table and are merely left out here, so they show up
        // again when the design changes back.
        if (isReleaseRoleUsed(group, virtualRelease))
            pairs.append({group, data.intValue(row, GroupReleaseModel::ReleaseIdColumn)});
    }
    return pairs;
}

int GroupsReleasesController::setGroupReleases(const QVector<GroupRelease>& pairs)
{
    StudyTables tables{sorel::GroupsReleasesTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* groupsReleases = tables.model(sorel::GroupsReleasesTable);
    // This delete is not limited to a dataset, so the pairs must include the assignments of every
    // dataset that is to keep them. If it fails, no pair is inserted.
    if (const int result = tables.db()->exec(groupsReleases->deleteSql(std::string())))
        return result;
    return insertPairs(tables.db(), groupsReleases, pairs);
}

int GroupsReleasesController::clearGroupReleases(int datasetId)
{
    StudyTables tables{sorel::GroupsReleasesTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* groupsReleases = tables.model(sorel::GroupsReleasesTable);
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    // The rows to delete are found through the releases table, so this has to run while the
    // dataset's releases still have their rows.
    return tables.db()->exec(
        "DELETE FROM " + groupsReleases->tableName() + " WHERE " +
        groupsReleases->qualifiedColumnName(GroupReleaseModel::ReleaseIdColumn) + " IN (SELECT " +
        releases->qualifiedColumnName(ReleaseModel::IdColumn) + " FROM " + releases->tableName() +
        " WHERE " + releases->qualifiedColumnName(ReleaseModel::DatasetIdColumn) + " = " +
        sqlInt(datasetId) + ")");
}

int GroupsReleasesController::setDefaultGroupReleases(int datasetId, int studyType)
{
    // Clearing comes before the other checks, so the old assignments are gone even when the
    // dataset has no releases or the design is unknown and 0 is returned below.
    if (const int result = clearGroupReleases(datasetId))
        return result;
    StudyTables tables{sorel::GroupsReleasesTable};
    if (!tables.isReady())
        return -1;
    // The ids come in ascending order; the defaults below depend on it for the meaning of first,
    // second and last.
    const QVector<int> releases = ReleasesController().releaseIds(datasetId);
    if (releases.isEmpty())
        return 0;
    const int n = releases.size();
    QVector<GroupRelease> pairs;
    switch (studyType) {
    case sorel::SingleReleaseStudy:
        // Filling both groups lets the virtual release be switched on or off without a new
        // assignment.
        pairs = {{sorel::R1Group, releases[0]}, {sorel::V1Group, releases[0]}};
        break;
    case sorel::PairedReleaseStudy:
        pairs = {{sorel::R1Group, releases[0]}, {sorel::R2Group, releases[n >= 2 ? 1 : 0]}};
        break;
    case sorel::TripleReleaseStudy:
        if (n < 3) {
            // With releases 8 and 9, V1 and R2 take 8 and R3 takes 9. With 8 alone, n - 1 is 0 and
            // all three take 8.
            pairs = {{sorel::V1Group, releases[0]},
                     {sorel::R2Group, releases[0]},
                     {sorel::R3Group, releases[n - 1]}};
        } else {
            // With five releases, indexes 0 to 2 go to V1, 3 to R2 and 4 to R3. Three releases
            // leave exactly one for V1.
            for (int i = 0; i < n - 2; ++i)
                pairs.append({sorel::V1Group, releases[i]});
            pairs.append({sorel::R2Group, releases[n - 2]});
            pairs.append({sorel::R3Group, releases[n - 1]});
        }
        break;
    default:
        return 0;
    }
    return insertPairs(tables.db(), tables.model(sorel::GroupsReleasesTable), pairs);
}
