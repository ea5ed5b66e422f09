/*
 * Gathers hold and travel times in two plain vectors while rows are read, then turns them into
 * rows of the three time tables. Calls to add only append; sorting and the removal of repeated
 * keys wait until the write, where one walk goes through cells and holds side by side, tag by tag.
 * The first site id must be set before writing, since each row carries the tag's time to that
 * site. A write that fails ends the walk at once, and the caller's transaction has to undo the
 * rows already inserted.
 */
#include "studydb/queries/TravelTimeAccumulator.h"

#include "framework/db/SqliteBinder.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/StudyTables.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr double secondsPerDay = 86400.0;

double days(qint64 seconds)
{
    // The sign is kept: 129600 seconds give 1.5 days, and a negative difference stays negative,
    // which later marks a cell without a detection.
    return static_cast<double>(seconds) / secondsPerDay;
}

// Puts items in the order of less, keeping of each run of equal keys the item
// that came last. Items already in strict order are left as they are.
template <typename T, typename Less> void keepLastInKeyOrder(std::vector<T>& items, Less less)
{
    // True for neighbours that are equal or out of order, so finding no such pair proves the items
    // strictly rising and the sort can be skipped.
    const auto notBefore = [less](const T& a, const T& b) { return !less(a, b); };
    if (std::adjacent_find(items.begin(), items.end(), notBefore) == items.end())
        return;
    std::stable_sort(items.begin(), items.end(), less);
    std::size_t kept = 0;
    // With sorted keys 1, 1, 2 the first item is skipped and the other two move to places 0 and 1.
    // Since kept never passes i, no item is overwritten before it is read.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i + 1 < items.size() && !less(items[i], items[i + 1]))
            continue; // a later item has the same key
        items[kept++] = items[i];
    }
    items.resize(kept);
}

// One statement per table for the whole write; each row binds and steps it.
class RowWriter {
public:
    RowWriter(zor::SqliteDb* db, const zor::DbModel* table)
        : statement_(db), prepared_(db->prepareInsert(table, &statement_) == 0)
    {
    }

    // False when the row could not be written (nor, after a failed prepare, any row); the
    // connection's last error says why.
    bool write(int tagId, int siteId, std::initializer_list<double> values)
    {
        if (!prepared_)
            return false;
        // One lock for the row: the binds and the step then only recount it.
        std::lock_guard<zor::ConnectionMutex> lock(statement_.mutex());
        {
            zor::SqliteBinder binder(&statement_);
            binder.bindInt(1, tagId);
            binder.bindInt(2, siteId);
            // The values follow the tag and site ids in the order of the list, so each caller must
            // give them in the column order of its table.
            int position = 3;
            for (double value : values)
                binder.bindDouble(position++, value);
        }
        const bool written = statement_.step() == zor::SQL_DONE;
        // Done after a failed step too, so that the statement can be bound again.
        statement_.reset();
        return written;
    }

private:
    zor::SqliteQuery statement_;
    bool prepared_;
};

} // namespace

void TravelTimeAccumulator::add(int tagId, int siteId, qint64 activation, qint64 release,
                                qint64 detection)
{
    // Only a change of tag adds a hold: tags 5, 5, 8 give two. A tag that comes back later gets a
    // second one, and putInKeyOrder keeps the last.
    if (tagId != lastTagId_) {
        holds_.push_back({tagId, days(release - activation), release});
        lastTagId_ = tagId;
    }
    cells_.push_back({tagId, siteId, days(detection - release)});
}

void TravelTimeAccumulator::reserve(std::size_t cells, std::size_t holds)
{
    cells_.reserve(cells);
    holds_.reserve(holds);
}

void TravelTimeAccumulator::clear()
{
    // Swapping with an empty vector releases the storage, which vector::clear would keep.
    std::vector<Hold>().swap(holds_);
    std::vector<Cell>().swap(cells_);
}

void TravelTimeAccumulator::putInKeyOrder()
{
    keepLastInKeyOrder(cells_, [](const Cell& a, const Cell& b) {
        return a.tagId < b.tagId || (a.tagId == b.tagId && a.siteId < b.siteId);
    });
    keepLastInKeyOrder(holds_, [](const Hold& a, const Hold& b) { return a.tagId < b.tagId; });
}

double TravelTimeAccumulator::timeToFirstSite(std::vector<Cell>::const_iterator begin,
                                              std::vector<Cell>::const_iterator end,
                                              const Hold* hold) const
{
    if (firstSiteId_ < 0)
        return 0.0;
    // The binary search relies on the range holding one tag's cells sorted by site, as
    // putInKeyOrder leaves them.
    const auto first = std::lower_bound(
        begin, end, firstSiteId_, [](const Cell& cell, int site) { return cell.siteId < site; });
    if (first != end && first->siteId == firstSiteId_)
        return first->days;
    // The same value add computes for detection 0: a release at 86400 seconds gives -1.0 day.
    return days(-(hold ? hold->release : 0));
}

template <typename F> bool TravelTimeAccumulator::forEachWrittenCell(F f)
{
    putInKeyOrder();
    auto hold = holds_.cbegin();
    for (auto begin = cells_.cbegin(); begin != cells_.cend();) {
        const int tagId = begin->tagId;
        auto end = begin;
        while (end != cells_.cend() && end->tagId == tagId)
            ++end;
        // Both vectors are in tag order, so the hold position only moves forward and one pass
        // serves all tags.
        while (hold != holds_.cend() && hold->tagId < tagId)
            ++hold;
        const Hold* tagHold = hold != holds_.cend() && hold->tagId == tagId ? &*hold : nullptr;
        // Taken from all the tag's cells before the filter below, so a first-site cell that is
        // itself not written still counts.
        const double toFirstSite = timeToFirstSite(begin, end, tagHold);
        const double holdDays = tagHold ? tagHold->days : 0.0;
        for (auto cell = begin; cell != end; ++cell) {
            if (cell->days > 0.0 && !f(*cell, toFirstSite, holdDays))
                return false;
        }
        begin = end;
    }
    return true;
}

bool TravelTimeAccumulator::writeTravelTimes()
{
    sorel::StudyTables tables{sorel::PureTravelTimesTable, sorel::TotalTravelTimesTable};
    if (!tables.isReady())
        return false;
    RowWriter pure(tables.db(), tables.model(sorel::PureTravelTimesTable));
    RowWriter total(tables.db(), tables.model(sorel::TotalTravelTimesTable));
    // With H 1.5, V 2 and T 5 the pure row holds (2, 5) and the total row (3.5, 6.5). The total
    // row is not tried when the pure one fails.
    const bool written = forEachWrittenCell([&](const Cell& cell, double toFirstSite, double hold) {
        return pure.write(cell.tagId, cell.siteId, {toFirstSite, cell.days}) &&
               total.write(cell.tagId, cell.siteId, {hold + toFirstSite, cell.days + hold});
    });
    return written && writeHoldTimes();
}

bool TravelTimeAccumulator::writeHoldTimes()
{
    sorel::StudyTables tables{sorel::HoldTimesTable};
    if (!tables.isReady())
        return false;
    RowWriter holds(tables.db(), tables.model(sorel::HoldTimesTable));
    return forEachWrittenCell([&](const Cell& cell, double toFirstSite, double hold) {
        // Here the travel time comes before the time to the first site, the reverse of the other
        // two tables.
        return holds.write(cell.tagId, cell.siteId, {cell.days, toFirstSite, hold});
    });
}
