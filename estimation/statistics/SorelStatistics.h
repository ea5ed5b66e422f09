#pragma once

#include "estimation/statistics/DatasetHistories.h"
#include "numerics/statistics/Statistics.h"

#include <QVector>

#include <functional>
#include <map>

namespace sorel {

// Capture-history statistics of one set of tags of the study database, with one release group.
// A history has occasions + 1 codes: position 0 is the release (always 1), position k the k-th
// site of the object's site list. Besides the count tables it keeps every history with the
// number of tags that share it, which the capture-history report lists.
class SorelStatistics : public zor::Statistics {
public:
    // Compares two histories from the last position backwards; at the first difference the
    // higher code sorts first. With three sites the order starts 1 1 1 1, 1 0 1 1, 1 1 0 1 and
    // ends 1 2 0 0, 1 1 0 0, 1 0 0 0.
    struct HistoryOrder {
        bool operator()(const QVector<int>& a, const QVector<int>& b) const;
    };
    using HistoryMap = std::map<QVector<int>, int, HistoryOrder>;

    // Below this many occasions every possible history is listed, also those no tag has.
    static constexpr int SeededOccasionLimit = 7;

    // With fewer than SeededOccasionLimit occasions, first adds every possible history not yet
    // listed with count 0.
    void resize(int groups, int occasions) override;
    // Listed histories, those with count 0 included.
    virtual int historyCount() const { return static_cast<int>(historyMap_.size()); }

    const HistoryMap& historyMap() const { return historyMap_; }

    // Adds 1 to the history's count.
    void addHistory(const QVector<int>& history);

protected:
    SorelStatistics() = default;

    // Lists the histories over siteIds of the tags of histories that accepts selects (one per tag
    // with a detection at one of the sites) and accumulates them.
    void load(const DatasetHistories& histories, const QVector<int>& siteIds,
              const std::function<bool(const DatasetHistories::Tag&)>& accepts);
    // The count tables of the histories added since resize().
    void accumulateHistories();

private:
    HistoryMap historyMap_;
};

} // namespace sorel
