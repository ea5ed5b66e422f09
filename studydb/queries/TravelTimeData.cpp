/*
 * Serves the travel and hold times of active tags, grouped by bin and site or by release and site,
 * from caches filled at first use. An accessor checks the flag of its table, reads the whole table
 * if needed and returns a reference into the cache. The total and the pure times each fill two
 * caches in one pass, so either accessor of a pair prepares the other. The caches are never
 * refreshed, so a change of the active tags or the time tables after a read needs a new object.
 */
#include "studydb/queries/TravelTimeData.h"

#include "framework/db/DbModel.h"
#include "framework/db/RowCursor.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/HoldTimeModel.h"
#include "studydb/schema/PureTravelTimeModel.h"
#include "studydb/schema/TagModel.h"
#include "studydb/schema/TotalTravelTimeModel.h"

#include <utility>

using namespace sorel;

namespace {

// Gives back what the vectors reserved while they grew: the times stay for the correction.
void squeeze(QMap<QPair<int, int>, QVector<double>>& cache)
{
    // The loop variable must be a reference, or only copies of the vectors would shrink.
    for (QVector<double>& times : cache)
        times.squeeze();
}

// " JOIN tags ON <table>.tag_id = tags.id"
std::string joinTagsSql(const zor::DbModel* table, int tagColumn, const zor::DbModel* tags)
{
    return " JOIN " + tags->tableName() + " ON " + table->qualifiedColumnName(tagColumn) + " = " +
           tags->qualifiedColumnName(TagModel::IdColumn);
}

// " WHERE tags.active = 1 ORDER BY <order>"
std::string activeTagsInOrderSql(const zor::DbModel* tags, const std::string& order)
{
    // Begins with WHERE, so it has to come after the last JOIN of a statement, including the extra
    // one to the bins table in readPureTravelTimes.
    return " WHERE " + tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1 ORDER BY " + order;
}

} // namespace

TravelTimeData::TravelTimeData(int firstSiteId, const QVector<int>& virtualReleaseIds)
    : firstSiteId_(firstSiteId), virtualReleaseIds_(virtualReleaseIds)
{
    BinsController bins;
    // The bins are looked up once, here, so that the test of a bin key needs no query for each
    // row.
    for (int releaseId : virtualReleaseIds_)
        virtualBinIds_ += bins.binIds(releaseId);
}

bool TravelTimeData::isVirtualBinKey(int binId, int siteId) const
{
    // With first site 3 and virtual bins 10 and 11, key (10, 4) is virtual, while (10, 3) is not
    // because of its site and (12, 4) is not because of its bin.
    return siteId != firstSiteId_ && virtualBinIds_.contains(binId);
}

bool TravelTimeData::isVirtualReleaseKey(int releaseId, int siteId) const
{
    return siteId != firstSiteId_ && virtualReleaseIds_.contains(releaseId);
}

const QVector<double>& TravelTimeData::holdTimes(int binId, int siteId)
{
    if (!holdTimesRead_)
        readHoldTimes();
    // For a key without times, operator[] adds an empty vector to the cache. The caller thus gets
    // a reference to a stored entry, never to a temporary.
    return holdTimes_[Key(binId, siteId)];
}

const QVector<double>& TravelTimeData::totalTravelTimes(int binId, int siteId)
{
    if (!totalTravelTimesRead_)
        readTotalTravelTimes();
    return totalTravelTimes_[Key(binId, siteId)];
}

const QVector<double>& TravelTimeData::totalTimesToVirtual(int binId, int siteId)
{
    if (!totalTravelTimesRead_)
        readTotalTravelTimes();
    // Empty for a key outside the virtual release even when totalTravelTimes has entries for it,
    // so a caller must not index both by the same position without checking the key.
    return totalTimesToVirtual_[Key(binId, siteId)];
}

const QVector<double>& TravelTimeData::pureTravelTimes(int releaseId, int siteId)
{
    if (!pureTravelTimesRead_)
        readPureTravelTimes();
    return pureTravelTimes_[Key(releaseId, siteId)];
}

const QVector<double>& TravelTimeData::pureTimesToVirtual(int releaseId, int siteId)
{
    if (!pureTravelTimesRead_)
        readPureTravelTimes();
    return pureTimesToVirtual_[Key(releaseId, siteId)];
}

void TravelTimeData::readHoldTimes()
{
    StudyTables tables{HoldTimesTable, TagsTable};
    if (!tables.isReady()) {
        // Tables that are not ready count as read: this object then answers with empty times and
        // does not try again. A read that throws leaves the flag false instead.
        holdTimesRead_ = true;
        return;
    }
    const zor::DbModel* holds = tables.model(HoldTimesTable);
    const zor::DbModel* tags = tables.model(TagsTable);
    // The join and the active condition drop the rows of inactive tags. Ordering by tag id and
    // then by row id makes the sequence of the values independent of how SQLite walks the tables.
    zor::RowCursor rows(
        tables.db(),
        "SELECT " + tags->qualifiedColumnName(TagModel::BinIdColumn) + ", " +
            holds->qualifiedColumnName(HoldTimeModel::SiteIdColumn) + ", " +
            holds->qualifiedColumnName(HoldTimeModel::TimeColumn) + ", " +
            holds->qualifiedColumnName(HoldTimeModel::TimeToVirtualColumn) + ", " +
            holds->qualifiedColumnName(HoldTimeModel::HoldTimeColumn) + " FROM " +
            holds->tableName() + joinTagsSql(holds, HoldTimeModel::TagIdColumn, tags) +
            activeTagsInOrderSql(tags, tags->qualifiedColumnName(TagModel::IdColumn) + ", " +
                                           holds->qualifiedColumnName(HoldTimeModel::IdColumn)));
    Cache holdTimes;
    while (rows.next()) {
        const Key key(rows.intValue(0), rows.intValue(1));
        // The travel time and the time to virtual only decide whether the fish counts, by the same
        // rule as in fillTravelTimes; the value kept is the hold time. A fish with travel time 5,
        // time to virtual -3 and hold time 1 adds 1 to an ordinary key and nothing to a virtual
        // one.
        if (rows.doubleValue(2) > 0.0 &&
            (!isVirtualBinKey(key.first, key.second) || rows.doubleValue(3) > 0.0))
            holdTimes[key].append(rows.doubleValue(4));
    }
    // The loop also ends when a read fails, so this check must come before the rows are used. They
    // are gathered in a local map for that reason: an exception discards them and leaves the
    // member untouched.
    rows.throwIfFailed();
    squeeze(holdTimes);
    holdTimes_ = std::move(holdTimes);
    holdTimesRead_ = true;
}

// Rows of (key, time to virtual, time) in the order the fish were written: a fish counts when
// its time is positive and, in the virtual release, its time to virtual as well. A read that
// fails throws and leaves both caches as they were.
void TravelTimeData::fillTravelTimes(zor::SqliteDb* db, const std::string& sql, bool releaseKeys,
                                     Cache& timesCache, Cache& timesToVirtualCache)
{
    Cache times;
    Cache timesToVirtual;
    zor::RowCursor rows(db, sql);
    while (rows.next()) {
        const Key key(rows.intValue(0), rows.intValue(1));
        // The first half of the key is a release or a bin depending on the statement, and their
        // ids are separate number ranges, so releaseKeys must match the first selected column.
        const bool isVirtual = releaseKeys ? isVirtualReleaseKey(key.first, key.second)
                                           : isVirtualBinKey(key.first, key.second);
        const double toVirtual = rows.doubleValue(2);
        const double time = rows.doubleValue(3);
        // Written as a negated comparison so that a NaN is dropped too; a test for time <= 0.0
        // would let it through.
        if (!(time > 0.0) || (isVirtual && !(toVirtual > 0.0)))
            continue;
        // Both values of a fish are appended in the same turn, which keeps the vectors of a
        // virtual key parallel. A virtual row with time to virtual 2 and time 5 adds 5 here and 2
        // below; with time to virtual 0 it adds to neither.
        times[key].append(time);
        if (isVirtual)
            timesToVirtual[key].append(toVirtual);
    }
    rows.throwIfFailed();
    squeeze(times);
    squeeze(timesToVirtual);
    // Both caches are replaced only after the whole read succeeded, so they come from the same
    // pass.
    timesCache = std::move(times);
    timesToVirtualCache = std::move(timesToVirtual);
}

void TravelTimeData::readTotalTravelTimes()
{
    StudyTables tables{TotalTravelTimesTable, TagsTable};
    if (!tables.isReady()) {
        totalTravelTimesRead_ = true;
        return;
    }
    const zor::DbModel* totals = tables.model(TotalTravelTimesTable);
    const zor::DbModel* tags = tables.model(TagsTable);
    // fillTravelTimes reads columns by position: key, site, time to virtual, time. The last two
    // stand the other way round in readHoldTimes, so the column lists cannot be exchanged. The
    // false says that the first column is a bin.
    fillTravelTimes(
        tables.db(),
        "SELECT " + tags->qualifiedColumnName(TagModel::BinIdColumn) + ", " +
            totals->qualifiedColumnName(TotalTravelTimeModel::SiteIdColumn) + ", " +
            totals->qualifiedColumnName(TotalTravelTimeModel::TimeToVirtualColumn) + ", " +
            totals->qualifiedColumnName(TotalTravelTimeModel::TimeColumn) + " FROM " +
            totals->tableName() + joinTagsSql(totals, TotalTravelTimeModel::TagIdColumn, tags) +
            activeTagsInOrderSql(tags, totals->qualifiedColumnName(TotalTravelTimeModel::IdColumn)),
        false, totalTravelTimes_, totalTimesToVirtual_);
    // Set after the fill, so an exception skips it and the next call reads the table again.
    totalTravelTimesRead_ = true;
}

void TravelTimeData::readPureTravelTimes()
{
    StudyTables tables{PureTravelTimesTable, TagsTable, BinsTable};
    if (!tables.isReady()) {
        pureTravelTimesRead_ = true;
        return;
    }
    const zor::DbModel* pures = tables.model(PureTravelTimesTable);
    const zor::DbModel* tags = tables.model(TagsTable);
    const zor::DbModel* bins = tables.model(BinsTable);
    // The time table knows only the tag, so the release is reached through the tag's bin. Fish
    // from different bins of one release share a key, and their times stand in one vector in
    // row-id order.
    fillTravelTimes(
        tables.db(),
        "SELECT " + bins->qualifiedColumnName(BinModel::ReleaseIdColumn) + ", " +
            pures->qualifiedColumnName(PureTravelTimeModel::SiteIdColumn) + ", " +
            pures->qualifiedColumnName(PureTravelTimeModel::TimeToVirtualColumn) + ", " +
            pures->qualifiedColumnName(PureTravelTimeModel::TimeColumn) + " FROM " +
            pures->tableName() + joinTagsSql(pures, PureTravelTimeModel::TagIdColumn, tags) +
            " JOIN " + bins->tableName() + " ON " +
            tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
            bins->qualifiedColumnName(BinModel::IdColumn) +
            activeTagsInOrderSql(tags, pures->qualifiedColumnName(PureTravelTimeModel::IdColumn)),
        true, pureTravelTimes_, pureTimesToVirtual_);
    pureTravelTimesRead_ = true;
}
