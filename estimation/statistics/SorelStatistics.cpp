/*
 * Counts the tags sharing each capture history in an ordered map, then hands the map to the base
 * class's tables. load() keeps the needed order: resize(), addHistory() per accepted tag,
 * accumulateHistories() once.
 */
#include "estimation/statistics/SorelStatistics.h"

#include "numerics/statistics/CaptureHistoryIterator.h"

namespace sorel {

bool SorelStatistics::HistoryOrder::operator()(const QVector<int>& a, const QVector<int>& b) const
{
    if (a.size() != b.size())
        return a.size() < b.size();
    // Example: 1 0 1 sorts before 1 1 0, as its last code is higher.
    for (int i = a.size() - 1; i >= 0; --i) {
        if (a[i] != b[i])
            return a[i] > b[i];
    }
    return false;
}

void SorelStatistics::resize(int groups, int occasions)
{
    if (occasions < SeededOccasionLimit) {
        // emplace leaves a history already listed alone, so its count survives.
        for (zor::CaptureHistoryIterator it(occasions, 0); !it.codes.isEmpty(); it.next())
            historyMap_.emplace(it.codes, 0);
    }
    zor::Statistics::resize(groups, occasions);
}

void SorelStatistics::addHistory(const QVector<int>& history)
{
    ++historyMap_[history];
}

void SorelStatistics::load(const DatasetHistories& histories, const QVector<int>& siteIds,
                           const std::function<bool(const DatasetHistories::Tag&)>& accepts)
{
    resize(1, siteIds.size());
    bool added = false;
    histories.forEach(siteIds, accepts,
                      [this, &added](const DatasetHistories::Tag&, const QVector<int>& history) {
                          addHistory(history);
                          added = true;
                      });
    if (added)
        accumulateHistories();
}

void SorelStatistics::accumulateHistories()
{
    QVector<int> groups;
    QVector<QVector<int>> histories;
    QVector<int> counts;
    for (const auto& entry : historyMap_) {
        // Seeded histories no tag has stay listed but add nothing to the tables.
        if (entry.second <= 0)
            continue;
        groups.append(0);
        histories.append(entry.first);
        counts.append(entry.second);
    }
    accumulate(groups, histories, counts);
}

} // namespace sorel
