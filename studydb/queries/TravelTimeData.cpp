#include "studydb/queries/TravelTimeData.h"

#include "framework/db/DbModel.h"
#include "framework/db/TableData.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/HoldTimeModel.h"
#include "studydb/schema/PureTravelTimeModel.h"
#include "studydb/schema/TagModel.h"
#include "studydb/schema/TotalTravelTimeModel.h"

using namespace sorel;

namespace {

// " JOIN tags ON <table>.tag_id = tags.id"
std::string joinTagsSql(const zor::DbModel* table, int tagColumn, const zor::DbModel* tags)
{
    return " JOIN " + tags->tableName() + " ON " + table->qualifiedColumnName(tagColumn) + " = " +
           tags->qualifiedColumnName(TagModel::IdColumn);
}

// " AND <table>.site_id = s AND tags.active = 1"
std::string siteOfActiveTagsSql(const zor::DbModel* table, int siteColumn, int siteId,
                                const zor::DbModel* tags)
{
    return " AND " + table->qualifiedColumnName(siteColumn) + " = " + sqlInt(siteId) + " AND " +
           tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1";
}

// Rows of (time to virtual, time): a fish counts when its time is positive and,
// in the virtual release, its time to virtual as well.
void fillTravelTimes(zor::SqliteDb* db, const std::string& sql, bool isVirtual,
                     QVector<double>& times, QVector<double>& timesToVirtual)
{
    zor::TableData data(db, sql);
    for (int row = 0; row < data.rows(); ++row) {
        const double toVirtual = data.doubleValue(row, 0);
        const double time = data.doubleValue(row, 1);
        if (!(time > 0.0) || (isVirtual && !(toVirtual > 0.0)))
            continue;
        times.append(time);
        if (isVirtual)
            timesToVirtual.append(toVirtual);
    }
}

} // namespace

TravelTimeData::TravelTimeData(int firstSiteId, const QVector<int>& virtualReleaseIds)
    : firstSiteId_(firstSiteId), virtualReleaseIds_(virtualReleaseIds)
{
    BinsController bins;
    for (int releaseId : virtualReleaseIds_)
        virtualBinIds_ += bins.binIds(releaseId);
}

bool TravelTimeData::isVirtualBinKey(int binId, int siteId) const
{
    return siteId != firstSiteId_ && virtualBinIds_.contains(binId);
}

bool TravelTimeData::isVirtualReleaseKey(int releaseId, int siteId) const
{
    return siteId != firstSiteId_ && virtualReleaseIds_.contains(releaseId);
}

const QVector<double>& TravelTimeData::holdTimes(int binId, int siteId)
{
    const Key key(binId, siteId);
    if (!holdTimes_.contains(key))
        readHoldTimes(key);
    return holdTimes_[key];
}

const QVector<double>& TravelTimeData::totalTravelTimes(int binId, int siteId)
{
    const Key key(binId, siteId);
    if (!totalTravelTimes_.contains(key))
        readTotalTravelTimes(key);
    return totalTravelTimes_[key];
}

const QVector<double>& TravelTimeData::totalTimesToVirtual(int binId, int siteId)
{
    const Key key(binId, siteId);
    if (!totalTravelTimes_.contains(key))
        readTotalTravelTimes(key);
    return totalTimesToVirtual_[key];
}

const QVector<double>& TravelTimeData::pureTravelTimes(int releaseId, int siteId)
{
    const Key key(releaseId, siteId);
    if (!pureTravelTimes_.contains(key))
        readPureTravelTimes(key);
    return pureTravelTimes_[key];
}

const QVector<double>& TravelTimeData::pureTimesToVirtual(int releaseId, int siteId)
{
    const Key key(releaseId, siteId);
    if (!pureTravelTimes_.contains(key))
        readPureTravelTimes(key);
    return pureTimesToVirtual_[key];
}

void TravelTimeData::readHoldTimes(const Key& key)
{
    QVector<double>& times = holdTimes_[key];
    StudyTables tables{HoldTimesTable, TagsTable};
    if (!tables.isReady())
        return;
    const zor::DbModel* holds = tables.model(HoldTimesTable);
    const zor::DbModel* tags = tables.model(TagsTable);
    zor::TableData data(
        tables.db(), "SELECT " + holds->qualifiedColumnName(HoldTimeModel::TimeColumn) + ", " +
                         holds->qualifiedColumnName(HoldTimeModel::TimeToVirtualColumn) + ", " +
                         holds->qualifiedColumnName(HoldTimeModel::HoldTimeColumn) + " FROM " +
                         holds->tableName() + joinTagsSql(holds, HoldTimeModel::TagIdColumn, tags) +
                         " WHERE " + tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
                         sqlInt(key.first) +
                         siteOfActiveTagsSql(holds, HoldTimeModel::SiteIdColumn, key.second, tags) +
                         " ORDER BY " + tags->qualifiedColumnName(TagModel::IdColumn));
    const bool isVirtual = isVirtualBinKey(key.first, key.second);
    for (int row = 0; row < data.rows(); ++row) {
        if (data.doubleValue(row, 0) > 0.0 && (!isVirtual || data.doubleValue(row, 1) > 0.0))
            times.append(data.doubleValue(row, 2));
    }
}

void TravelTimeData::readTotalTravelTimes(const Key& key)
{
    QVector<double>& times = totalTravelTimes_[key];
    QVector<double>& timesToVirtual = totalTimesToVirtual_[key];
    StudyTables tables{TotalTravelTimesTable, TagsTable};
    if (!tables.isReady())
        return;
    const zor::DbModel* totals = tables.model(TotalTravelTimesTable);
    const zor::DbModel* tags = tables.model(TagsTable);
    fillTravelTimes(
        tables.db(),
        "SELECT " + totals->qualifiedColumnName(TotalTravelTimeModel::TimeToVirtualColumn) + ", " +
            totals->qualifiedColumnName(TotalTravelTimeModel::TimeColumn) + " FROM " +
            totals->tableName() + joinTagsSql(totals, TotalTravelTimeModel::TagIdColumn, tags) +
            " WHERE " + tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
            sqlInt(key.first) +
            siteOfActiveTagsSql(totals, TotalTravelTimeModel::SiteIdColumn, key.second, tags),
        isVirtualBinKey(key.first, key.second), times, timesToVirtual);
}

void TravelTimeData::readPureTravelTimes(const Key& key)
{
    QVector<double>& times = pureTravelTimes_[key];
    QVector<double>& timesToVirtual = pureTimesToVirtual_[key];
    StudyTables tables{PureTravelTimesTable, TagsTable, BinsTable};
    if (!tables.isReady())
        return;
    const zor::DbModel* pures = tables.model(PureTravelTimesTable);
    const zor::DbModel* tags = tables.model(TagsTable);
    const zor::DbModel* bins = tables.model(BinsTable);
    fillTravelTimes(
        tables.db(),
        "SELECT " + pures->qualifiedColumnName(PureTravelTimeModel::TimeToVirtualColumn) + ", " +
            pures->qualifiedColumnName(PureTravelTimeModel::TimeColumn) + " FROM " +
            pures->tableName() + joinTagsSql(pures, PureTravelTimeModel::TagIdColumn, tags) +
            " JOIN " + bins->tableName() + " ON " +
            tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
            bins->qualifiedColumnName(BinModel::IdColumn) + " WHERE " +
            bins->qualifiedColumnName(BinModel::ReleaseIdColumn) + " = " + sqlInt(key.first) +
            siteOfActiveTagsSql(pures, PureTravelTimeModel::SiteIdColumn, key.second, tags),
        isVirtualReleaseKey(key.first, key.second), times, timesToVirtual);
}
