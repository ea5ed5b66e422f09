#include "estimation/statistics/SorelStatistics.h"

#include "framework/db/DbModel.h"
#include "framework/db/RowCursor.h"
#include "numerics/statistics/CaptureHistoryIterator.h"
#include "numerics/statistics/HistoryCode.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/DetModel.h"

#include <QHash>

namespace sorel {

bool SorelStatistics::HistoryOrder::operator()(const QVector<int>& a, const QVector<int>& b) const
{
    if (a.size() != b.size())
        return a.size() < b.size();
    for (int i = a.size() - 1; i >= 0; --i) {
        if (a[i] != b[i])
            return a[i] > b[i];
    }
    return false;
}

void SorelStatistics::resize(int groups, int occasions)
{
    if (occasions < SeededOccasionLimit) {
        for (zor::CaptureHistoryIterator it(occasions, 0); !it.codes.isEmpty(); it.next())
            historyMap_.emplace(it.codes, 0);
    }
    zor::Statistics::resize(groups, occasions);
}

void SorelStatistics::addHistory(const QVector<int>& history)
{
    ++historyMap_[history];
}

void SorelStatistics::load(const std::string& tagSql, const QVector<int>& siteIds)
{
    resize(1, siteIds.size());
    bool added = false;
    readHistories(tagSql, siteIds, [this, &added](int, const QVector<int>& history) {
        addHistory(history);
        added = true;
    });
    if (added)
        accumulateHistories();
}

namespace {

QHash<int, int> occasionsOfSites(const QVector<int>& siteIds)
{
    QHash<int, int> occasionOfSite;
    for (int k = 0; k < siteIds.size(); ++k)
        occasionOfSite.insert(siteIds[k], k + 1);
    return occasionOfSite;
}

// A tag's history before its first detection at one of the sites is read.
QVector<int> releasedHistory(int occasions)
{
    QVector<int> history(occasions + 1, zor::NotDetected);
    history[0] = zor::DetectedContinuing;
    return history;
}

} // namespace

void SorelStatistics::readHistories(const std::string& tagSql, const QVector<int>& siteIds,
                                    const std::function<void(int, const QVector<int>&)>& take)
{
    const QHash<int, int> occasionOfSite = occasionsOfSites(siteIds);
    StudyTables tables{DetsTable};
    if (!tables.isReady() || tagSql.empty())
        return;
    const zor::DbModel* dets = tables.model(DetsTable);
    // The walk below needs each tag's rows together: a file with one detection per line need
    // not list a tag's detections one after another.
    const std::string sql = "select " + dets->qualifiedColumnName(DetModel::SiteIdColumn) + ", " +
                            dets->qualifiedColumnName(DetModel::TagIdColumn) + ", " +
                            dets->qualifiedColumnName(DetModel::HistColumn) + " from " +
                            dets->tableName() + " where " +
                            dets->columnName(DetModel::TagIdColumn) + " IN (" + tagSql +
                            ") order by " + dets->qualifiedColumnName(DetModel::TagIdColumn) +
                            ", " + dets->qualifiedColumnName(DetModel::IdColumn);
    // One pass over the rows as the statement gives them.
    zor::RowCursor rows(tables.db(), sql);

    QVector<int> history;
    int tagId = 0;
    bool started = false;
    while (rows.next()) {
        const auto occasion = occasionOfSite.constFind(rows.intValue(0));
        if (occasion == occasionOfSite.constEnd())
            continue;
        const int rowTag = rows.intValue(1);
        if (!started || rowTag != tagId) {
            if (started)
                take(tagId, history);
            history = releasedHistory(siteIds.size());
            tagId = rowTag;
            started = true;
        }
        history[*occasion] = rows.intValue(2);
    }
    if (started)
        take(tagId, history);
}

void SorelStatistics::readDatasetHistories(
    int datasetId, const QVector<int>& tagIds, const QVector<int>& siteIds,
    const std::function<void(int, const QVector<int>&)>& take)
{
    StudyTables tables{DetsTable};
    if (!tables.isReady() || tagIds.isEmpty())
        return;
    const QHash<int, int> occasionOfSite = occasionsOfSites(siteIds);
    QHash<int, int> slotOfTag;
    slotOfTag.reserve(tagIds.size());
    for (int slot = 0; slot < tagIds.size(); ++slot)
        slotOfTag.insert(tagIds[slot], slot);
    // Empty until the tag's first detection at one of the sites.
    std::vector<QVector<int>> histories(static_cast<std::size_t>(tagIds.size()));

    const zor::DbModel* dets = tables.model(DetsTable);
    const std::string table = dets->tableName();
    const std::string id = dets->columnName(DetModel::IdColumn);
    const std::string inDataset =
        dets->columnName(DetModel::DatasetIdColumn) + " = " + sqlInt(datasetId);
    // A load stores its dataset's detections together, so walking their id range reads few
    // rows of other datasets, and those carry other tags, which the lookup below skips. The
    // dataset index would cost a row search per detection.
    const std::string sql = "select " + dets->columnName(DetModel::SiteIdColumn) + ", " +
                            dets->columnName(DetModel::TagIdColumn) + ", " +
                            dets->columnName(DetModel::HistColumn) + " from " + table +
                            " not indexed where " + id + " between (select min(" + id + ") from " +
                            table + " where " + inDataset + ") and (select max(" + id + ") from " +
                            table + " where " + inDataset + ") order by " + id;
    {
        // The connection is held for the scan only: the caller's take runs without it.
        zor::RowCursor rows(tables.db(), sql);
        while (rows.next()) {
            const auto slot = slotOfTag.constFind(rows.intValue(1));
            if (slot == slotOfTag.constEnd())
                continue;
            const auto occasion = occasionOfSite.constFind(rows.intValue(0));
            if (occasion == occasionOfSite.constEnd())
                continue;
            QVector<int>& history = histories[static_cast<std::size_t>(*slot)];
            if (history.isEmpty())
                history = releasedHistory(siteIds.size());
            history[*occasion] = rows.intValue(2);
        }
    }
    for (int slot = 0; slot < tagIds.size(); ++slot) {
        const QVector<int>& history = histories[static_cast<std::size_t>(slot)];
        if (!history.isEmpty())
            take(slot, history);
    }
}

void SorelStatistics::accumulateHistories()
{
    QVector<int> groups;
    QVector<QVector<int>> histories;
    QVector<int> counts;
    for (const auto& entry : historyMap_) {
        if (entry.second <= 0)
            continue;
        groups.append(0);
        histories.append(entry.first);
        counts.append(entry.second);
    }
    accumulate(groups, histories, counts);
}

QVector<int> SorelStatistics::sitesAfterFirst(int datasetId, int* firstSiteId)
{
    QVector<int> sites = SitesController().activeSiteIds(datasetId);
    *firstSiteId = sites.isEmpty() ? -1 : sites.takeFirst();
    return sites;
}

} // namespace sorel
