#pragma once

#include <QMap>
#include <QPair>
#include <QtGlobal>

// Collects, while the capture-history loader reads its rows, each tag's hold
// time (activation to release) and each (tag, site) travel time (release to
// detection), both in days, and writes the three time tables from them at the
// end of the read, inside the loader's transaction.
//
// For a travel entry (tag, site) -> T with the tag's hold time H and V its
// travel time to the first site (0 without a first site):
//   pure_travel_times  (tag, site, V, T)
//   total_travel_times (tag, site, H + V, T + H)
//   hold_times         (tag, site, T, V, H)
// Only entries with T > 0 are written: a cell without a detection (detection
// time 0) gives T <= 0, yet still serves as V when its site is the first site.
class TravelTimeAccumulator {
public:
    // Times are seconds since 1970-01-01 00:00 UTC; detection 0 when the cell has
    // no detection date. The hold time is taken when the tag differs from the one
    // of the previous call; a later detection at the same (tag, site) replaces an
    // earlier one.
    void add(int tagId, int siteId, qint64 activation, qint64 release, qint64 detection);
    // Empties the collected times; the first site stays.
    void clear();

    int firstSiteId() const { return firstSiteId_; }
    // The first site the loader met in its data rows; -1 for none.
    void setFirstSiteId(int siteId) { firstSiteId_ = siteId; }

    // Writes pure_travel_times and total_travel_times, then hold_times. Failed rows
    // are left out; the caller's transaction decides what is kept.
    void writeTravelTimes();
    void writeHoldTimes();

private:
    // V of a tag: its travel time to the first site. A tag without an entry there
    // (possible when each row is one detection) counts as not detected at it,
    // exactly as an empty cell would.
    double timeToFirstSite(int tagId) const;

    int lastTagId_ = -1;
    int firstSiteId_ = -1;
    QMap<int, double> holdTimes_;
    QMap<int, qint64> releaseTimes_;
    QMap<QPair<int, int>, double> travelTimes_;
};
