#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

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
// Only entries with T > 0 are written, in (tag, site) order: a cell without a
// detection (detection time 0) gives T <= 0, yet still serves as V when its site
// is the first site.
class TravelTimeAccumulator {
public:
    // Times are seconds since 1970-01-01 00:00 UTC; detection 0 when the cell has
    // no detection date. The hold time is taken when the tag differs from the one
    // of the previous call; a later detection at the same (tag, site) replaces an
    // earlier one.
    void add(int tagId, int siteId, qint64 activation, qint64 release, qint64 detection);
    // Makes room for the cells and hold times a file of known size adds, so the
    // vectors do not grow, copying, while it is read.
    void reserve(std::size_t cells, std::size_t holds);
    // Empties the collected times and gives their memory back; the first site
    // stays.
    void clear();

    int firstSiteId() const { return firstSiteId_; }
    // The first site the loader met in its data rows; -1 for none.
    void setFirstSiteId(int siteId) { firstSiteId_ = siteId; }

    // Writes pure_travel_times and total_travel_times, then hold_times. Stops at the
    // first row that cannot be written and returns false (the connection's last error
    // says why; false without the study tables too): the rows feed the tag-life
    // correction, so the caller's transaction must not keep the tables with rows
    // missing.
    bool writeTravelTimes();
    bool writeHoldTimes();

private:
    // A file holds millions of cells, so they are kept as they come, in a plain
    // vector, and put in key order only when written: a map node per cell would
    // cost several times the cell itself.
    struct Cell {
        int tagId;
        int siteId;
        double days;
    };
    struct Hold {
        int tagId;
        double days;
        qint64 release;
    };

    // Sorts the cells by (tag, site) and the hold times by tag, each key keeping
    // the value added last. The sorts are stable, so equal keys stay in the order
    // they were added; a file that lists its tags and sites in id order is
    // already sorted and is only checked.
    void putInKeyOrder();
    // V of a tag whose cells are [begin, end): its travel time to the first site.
    // A tag without a cell there (possible when each row is one detection) counts
    // as not detected at it, exactly as an empty cell would.
    double timeToFirstSite(std::vector<Cell>::const_iterator begin,
                           std::vector<Cell>::const_iterator end, const Hold* hold) const;

    // Calls f(cell, V, H) for every cell with a positive travel time, in key order,
    // until f returns false; false then.
    template <typename F> bool forEachWrittenCell(F f);

    int lastTagId_ = -1;
    int firstSiteId_ = -1;
    std::vector<Hold> holds_;
    std::vector<Cell> cells_;
};
