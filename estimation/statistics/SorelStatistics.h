#pragma once

#include "numerics/statistics/Statistics.h"

#include <QVector>

#include <functional>
#include <map>
#include <string>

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

    // Reads the detections of the tags selected by tagSql (a SELECT of tag ids) at the given
    // sites, one history per tag with a detection at one of them, and accumulates the histories.
    void load(const std::string& tagSql, const QVector<int>& siteIds);

    // The row walk of load(): one history per tag selected by tagSql with a detection at one of
    // the sites, handed to take(tagId, history) in tag-id order. take runs inside the scan, which
    // holds the study connection: it reads no setting and no table.
    static void readHistories(const std::string& tagSql, const QVector<int>& siteIds,
                              const std::function<void(int, const QVector<int>&)>& take);
    // The same histories for tags known beforehand, all of one dataset: one pass over the
    // dataset's detections in the order they were stored, in place of one index search per tag
    // and a lookup per detection. take(k, history) gets the history of tagIds[k], in the order
    // of tagIds.
    static void readDatasetHistories(int datasetId, const QVector<int>& tagIds,
                                     const QVector<int>& siteIds,
                                     const std::function<void(int, const QVector<int>&)>& take);
    // The count tables of the histories added since resize().
    void accumulateHistories();

    // The dataset's active sites after the first, the sites of a virtual release, and the first
    // active site (-1 when there is none), where that release is formed.
    static QVector<int> sitesAfterFirst(int datasetId, int* firstSiteId);

private:
    HistoryMap historyMap_;
};

} // namespace sorel
