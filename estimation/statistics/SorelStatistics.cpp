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

void SorelStatistics::readHistories(const std::string& tagSql, const QVector<int>& siteIds,
                                    const std::function<void(int, const QVector<int>&)>& take)
{
    QHash<int, int> occasionOfSite;
    for (int k = 0; k < siteIds.size(); ++k)
        occasionOfSite.insert(siteIds[k], k + 1);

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
            history = QVector<int>(siteIds.size() + 1, zor::NotDetected);
            history[0] = zor::DetectedContinuing;
            tagId = rowTag;
            started = true;
        }
        history[*occasion] = rows.intValue(2);
    }
    if (started)
        take(tagId, history);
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
