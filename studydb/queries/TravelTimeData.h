#pragma once

#include <QMap>
#include <QPair>
#include <QVector>

#include <string>

namespace zor {
class SqliteDb;
}

// The per-fish times (days) that a tag-life correction averages over, read from
// the time tables for active tags only: each table in one pass at its first use,
// every key's times kept, so that the correction's cells and bootstrap replicates
// read the database once.
//
// A key lies in the virtual release when its bin (bin keys) or release (release
// keys) belongs to the virtual release V1 and its site is not the first active
// site. There a fish counts only when its time to the virtual release is
// positive too, and the times-to-virtual entries run parallel to the travel-time
// entries, one element per fish. Elsewhere the times-to-virtual entries stay
// empty.
//
// A table whose read fails throws std::runtime_error with the database's text
// from the accessor that read it and keeps none of its rows, so no correction is
// built from part of the times; a later call reads the table again.
class TravelTimeData {
public:
    // firstSiteId -1 and no virtual releases: no key lies in the virtual release.
    TravelTimeData(int firstSiteId, const QVector<int>& virtualReleaseIds);

    // Hold times (activation to release) of the bin's fish detected at the site,
    // in tag-id order.
    const QVector<double>& holdTimes(int binId, int siteId);
    // Activation-to-site times of the bin's fish and their activation-to-first-site
    // times.
    const QVector<double>& totalTravelTimes(int binId, int siteId);
    const QVector<double>& totalTimesToVirtual(int binId, int siteId);
    // Release-to-site times of the release's fish and their release-to-first-site
    // times.
    const QVector<double>& pureTravelTimes(int releaseId, int siteId);
    const QVector<double>& pureTimesToVirtual(int releaseId, int siteId);

    int firstSiteId() const { return firstSiteId_; }
    const QVector<int>& virtualReleaseIds() const { return virtualReleaseIds_; }
    const QVector<int>& virtualBinIds() const { return virtualBinIds_; }

private:
    using Key = QPair<int, int>;
    using Cache = QMap<Key, QVector<double>>;

    bool isVirtualBinKey(int binId, int siteId) const;
    bool isVirtualReleaseKey(int releaseId, int siteId) const;
    void readHoldTimes();
    void readTotalTravelTimes();
    void readPureTravelTimes();
    void fillTravelTimes(zor::SqliteDb* db, const std::string& sql, bool releaseKeys,
                         Cache& timesCache, Cache& timesToVirtualCache);

    int firstSiteId_;
    QVector<int> virtualReleaseIds_;
    QVector<int> virtualBinIds_;
    Cache holdTimes_;
    Cache totalTravelTimes_;
    Cache totalTimesToVirtual_;
    Cache pureTravelTimes_;
    Cache pureTimesToVirtual_;
    bool holdTimesRead_ = false;
    bool totalTravelTimesRead_ = false;
    bool pureTravelTimesRead_ = false;
};
