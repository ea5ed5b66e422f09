#include "panels/traveltime/TravelTimeView.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/DetModel.h"
#include "studydb/schema/GroupModel.h"
#include "studydb/schema/GroupReleaseModel.h"
#include "studydb/schema/ReleaseModel.h"
#include "studydb/schema/TagModel.h"

using sorel::sqlInt;

namespace {

// FROM dets JOIN tags JOIN bins JOIN releases, the part both views share.
std::string detectionsOfReleases(const sorel::StudyTables& t)
{
    const zor::DbModel* dets = t.model(sorel::DetsTable);
    const zor::DbModel* tags = t.model(sorel::TagsTable);
    const zor::DbModel* bins = t.model(sorel::BinsTable);
    const zor::DbModel* releases = t.model(sorel::ReleasesTable);
    return "FROM " + dets->tableName() + " JOIN " + tags->tableName() + " " + "ON " +
           dets->qualifiedColumnName(DetModel::TagIdColumn) + " = " +
           tags->qualifiedColumnName(TagModel::IdColumn) + " " + "JOIN " + bins->tableName() + " " +
           "ON " + tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
           bins->qualifiedColumnName(sorel::BinModel::IdColumn) + " " + "JOIN " +
           releases->tableName() + " " + "ON " +
           bins->qualifiedColumnName(sorel::BinModel::ReleaseIdColumn) + " = " +
           releases->qualifiedColumnName(ReleaseModel::IdColumn) + " ";
}

} // namespace

void TravelTimeView::setKeys(int first, int second)
{
    firstKey_ = first;
    secondKey_ = second;
}

void TravelTimeView::setDetectionIds(long long first, long long last)
{
    firstDetectionId_ = first;
    lastDetectionId_ = last;
}

std::vector<std::string> TravelTimeView::sqlInParts(long long lastDetectionId)
{
    constexpr long long detectionsPerPart = 20000;
    std::vector<std::string> parts;
    for (long long first = 0; first <= lastDetectionId; first += detectionsPerPart) {
        setDetectionIds(first, first + detectionsPerPart - 1);
        parts.push_back(sql());
    }
    setDetectionIds(-1, -1);
    return parts;
}

long long TravelTimeView::lastDetectionId()
{
    const sorel::StudyTables t{sorel::DetsTable};
    if (!t.isReady())
        return 0;
    const zor::DbModel* dets = t.model(sorel::DetsTable);
    return t.db()
        ->scalar("SELECT MAX(" + dets->quotedColumnName(DetModel::IdColumn) + ") FROM " +
                 dets->tableName())
        .toLongLong();
}

std::string TravelTimeView::detectionIdsCondition(const std::string& detectionId) const
{
    if (firstDetectionId_ < 0)
        return std::string();
    return "AND " + detectionId + " BETWEEN " + std::to_string(firstDetectionId_) + " AND " +
           std::to_string(lastDetectionId_) + " ";
}

std::string TravelTimeView::sql() const
{
    const sorel::StudyTables t{sorel::DetsTable, sorel::TagsTable, sorel::BinsTable,
                               sorel::ReleasesTable};
    if (!t.isReady())
        return std::string();
    const zor::DbModel* dets = t.model(sorel::DetsTable);
    const zor::DbModel* tags = t.model(sorel::TagsTable);
    const zor::DbModel* releases = t.model(sorel::ReleasesTable);
    const std::string time = dets->qualifiedColumnName(DetModel::TimeColumn);
    const std::string activation = tags->qualifiedColumnName(TagModel::ActivationTimeColumn);
    return "SELECT " + releases->qualifiedColumnName(ReleaseModel::IdColumn) + ", " +
           releases->qualifiedColumnName(ReleaseModel::NameColumn) + ", " + time + " - " +
           activation + " AS tt " + detectionsOfReleases(t) + "WHERE " +
           dets->qualifiedColumnName(DetModel::SiteIdColumn) + " = " + sqlInt(secondKey_) +
           " AND " + releases->qualifiedColumnName(ReleaseModel::IdColumn) + " = " +
           sqlInt(firstKey_) + " AND " + time + " IS NOT NULL AND " + activation + " IS NOT NULL " +
           detectionIdsCondition(dets->qualifiedColumnName(DetModel::IdColumn)) + "ORDER BY tt";
}

std::string GroupTravelTimeView::sql() const
{
    const sorel::StudyTables t{sorel::DetsTable,   sorel::TagsTable,
                               sorel::BinsTable,   sorel::ReleasesTable,
                               sorel::GroupsTable, sorel::GroupsReleasesTable};
    if (!t.isReady())
        return std::string();
    const zor::DbModel* dets = t.model(sorel::DetsTable);
    const zor::DbModel* tags = t.model(sorel::TagsTable);
    const zor::DbModel* releases = t.model(sorel::ReleasesTable);
    const zor::DbModel* groups = t.model(sorel::GroupsTable);
    const zor::DbModel* groupsReleases = t.model(sorel::GroupsReleasesTable);
    const std::string time = dets->qualifiedColumnName(DetModel::TimeColumn);
    const std::string release = tags->qualifiedColumnName(TagModel::ReleaseTimeColumn);
    const std::string groupId = groups->qualifiedColumnName(GroupModel::IdColumn);
    return "SELECT " + groupId + ", " + groups->qualifiedColumnName(GroupModel::NameColumn) + ", " +
           time + " - " + release + " AS tt " + detectionsOfReleases(t) + "JOIN " +
           groupsReleases->tableName() + " " + "ON " +
           releases->qualifiedColumnName(ReleaseModel::IdColumn) + " = " +
           groupsReleases->qualifiedColumnName(GroupReleaseModel::ReleaseIdColumn) + " " + "JOIN " +
           groups->tableName() + " " + "ON " +
           groupsReleases->qualifiedColumnName(GroupReleaseModel::GroupIdColumn) + " = " + groupId +
           " " + "WHERE " + dets->qualifiedColumnName(DetModel::SiteIdColumn) + " = " +
           sqlInt(secondKey_) + " AND " + groupId + " = " + sqlInt(firstKey_) + " AND " + time +
           " IS NOT NULL AND " + release + " IS NOT NULL " +
           detectionIdsCondition(dets->qualifiedColumnName(DetModel::IdColumn)) + "ORDER BY tt";
}
