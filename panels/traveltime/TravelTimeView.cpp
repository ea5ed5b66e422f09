/*
 * Composes the SQL text that reads travel times, and runs a statement itself only to find the
 * largest detection id. selection() supplies everything up to the last fixed condition, and sql()
 * and sqlInParts() append an optional id range and the ordering. GroupTravelTimeView replaces
 * selection() alone, so ranges and parts work the same for it. Each fragment ends in a space so
 * that the next can follow directly, and an empty selection, returned while the tables are not
 * ready, passes through as an empty statement or an empty list.
 */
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
    // These are inner joins, so a detection whose tag, bin or release is absent yields no row. The
    // text stops before WHERE because the group view still has to add joins of its own.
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

// "AND `tags`.`active` = 1 ": only the fish of the attribute groups chosen.
std::string activeTags(const zor::DbModel* tags)
{
    return "AND " + tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1 ";
}

} // namespace

void TravelTimeView::setKeys(int first, int second)
{
    firstKey_ = first;
    secondKey_ = second;
}

void TravelTimeView::setDetectionIds(long long first, long long last)
{
    // A negative first switches the range off in sql(), whatever last is.
    firstDetectionId_ = first;
    lastDetectionId_ = last;
}

std::vector<std::string> TravelTimeView::sqlInParts(long long lastDetectionId) const
{
    constexpr long long detectionsPerPart = 20000;
    // The selection is built once: a read of millions of detections has hundreds of parts.
    const std::string selected = selection();
    std::vector<std::string> parts;
    if (selected.empty())
        return parts;
    const std::string detectionId = detectionIdColumn();
    // Ranges start at id 0 and the final one may reach past the end: for 45000 they are 0 to
    // 19999, 20000 to 39999 and 40000 to 59999. A last id of 0 still gives one part, and a
    // negative one gives none. Rows are ordered within each part only, so the joined results are
    // not sorted as a whole.
    for (long long first = 0; first <= lastDetectionId; first += detectionsPerPart)
        parts.push_back(selected + idRangeCondition(detectionId, first,
                                                    first + detectionsPerPart - 1) +
                        "ORDER BY tt");
    return parts;
}

long long TravelTimeView::lastDetectionId()
{
    const sorel::StudyTables t{sorel::DetsTable};
    if (!t.isReady())
        return 0;
    const zor::DbModel* dets = t.model(sorel::DetsTable);
    // MAX over an empty table is NULL, which converts to 0.
    return t.db()
        ->scalar("SELECT MAX(" + dets->quotedColumnName(DetModel::IdColumn) + ") FROM " +
                 dets->tableName())
        .toLongLong();
}

std::string TravelTimeView::detectionIdColumn()
{
    const sorel::StudyTables t{sorel::DetsTable};
    // Both callers ask for this only after selection() came back filled, so the empty string does
    // not normally end up in a condition.
    return t.isReady() ? t.model(sorel::DetsTable)->qualifiedColumnName(DetModel::IdColumn)
                       : std::string();
}

std::string TravelTimeView::idRangeCondition(const std::string& detectionId, long long first,
                                             long long last)
{
    // BETWEEN includes both ends, which is why sqlInParts() subtracts 1 from the upper bound: a
    // shared boundary id would be read twice. The leading AND relies on the selection already
    // having a WHERE clause.
    return "AND " + detectionId + " BETWEEN " + std::to_string(first) + " AND " +
           std::to_string(last) + " ";
}

std::string TravelTimeView::sql() const
{
    const std::string selected = selection();
    if (selected.empty())
        return selected;
    // The range is that of setDetectionIds(); sqlInParts() ignores it and makes its own.
    const std::string range =
        firstDetectionId_ < 0
            ? std::string()
            : idRangeCondition(detectionIdColumn(), firstDetectionId_, lastDetectionId_);
    return selected + range + "ORDER BY tt";
}

std::string TravelTimeView::selection() const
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
    // The order of the columns matters: TravelTimeReader takes tt by position, as the third. If
    // either time were NULL the difference would be NULL too, so the conditions on both keep such
    // rows out.
    return "SELECT " + releases->qualifiedColumnName(ReleaseModel::IdColumn) + ", " +
           releases->qualifiedColumnName(ReleaseModel::NameColumn) + ", " + time + " - " +
           activation + " AS tt " + detectionsOfReleases(t) + "WHERE " +
           dets->qualifiedColumnName(DetModel::SiteIdColumn) + " = " + sqlInt(secondKey_) +
           " AND " + releases->qualifiedColumnName(ReleaseModel::IdColumn) + " = " +
           sqlInt(firstKey_) + " AND " + time + " IS NOT NULL AND " + activation + " IS NOT NULL " +
           activeTags(tags);
}

// Differs from the base in two ways: the first key is matched against the group id, reached
// through the table that links groups to releases, and time counts from the tag's release instead
// of its activation. For a detection at 10000 of a tag activated at 1000 and released at 4000, tt
// is 6000 here and 9000 in the base view.
std::string GroupTravelTimeView::selection() const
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
    // The group id and name take the places of the release id and name, so tt stays third and the
    // same reader serves both views.
    return "SELECT " + groupId + ", " + groups->qualifiedColumnName(GroupModel::NameColumn) + ", " +
           time + " - " + release + " AS tt " + detectionsOfReleases(t) + "JOIN " +
           groupsReleases->tableName() + " " + "ON " +
           releases->qualifiedColumnName(ReleaseModel::IdColumn) + " = " +
           groupsReleases->qualifiedColumnName(GroupReleaseModel::ReleaseIdColumn) + " " + "JOIN " +
           groups->tableName() + " " + "ON " +
           groupsReleases->qualifiedColumnName(GroupReleaseModel::GroupIdColumn) + " = " + groupId +
           " " + "WHERE " + dets->qualifiedColumnName(DetModel::SiteIdColumn) + " = " +
           sqlInt(secondKey_) + " AND " + groupId + " = " + sqlInt(firstKey_) + " AND " + time +
           " IS NOT NULL AND " + release + " IS NOT NULL " + activeTags(tags);
}
