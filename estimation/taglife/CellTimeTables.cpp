/*
 * Turns the time lists of the cells into sorted tables without duplicates and remembers, for each
 * original time, its position in the table. All sorting happens in the constructor; factor
 * afterwards only passes tables and positions to the caller's memo, which supplies the survival
 * values. A cell with times to the virtual release refers to two tables, any other cell to one.
 */
#include "estimation/taglife/CellTimeTables.h"

#include "estimation/taglife/SurvivalMemo.h"

#include <algorithm>
#include <map>

namespace sorel {

namespace {

// The distinct times of some lists in order, and where each time of each list stands among them.
struct DistinctTimes {
    std::vector<double> times;
    std::vector<std::vector<std::uint32_t>> positions;
};

// One sort of every time with the place it came from gives both at once.
DistinctTimes distinctTimes(const std::vector<const QVector<double>*>& lists)
{
    struct Placed {
        double time;
        std::uint32_t list;
        std::uint32_t index;
    };
    std::size_t count = 0;
    for (const QVector<double>* times : lists)
        count += static_cast<std::size_t>(times->size());
    std::vector<Placed> placed;
    placed.reserve(count);
    DistinctTimes distinct;
    for (std::size_t list = 0; list < lists.size(); ++list) {
        const QVector<double>& times = *lists[list];
        for (int i = 0; i < times.size(); ++i)
            placed.push_back(
                {times[i], static_cast<std::uint32_t>(list), static_cast<std::uint32_t>(i)});
        distinct.positions.emplace_back(static_cast<std::size_t>(times.size()));
    }
    // Equal times may come out in any order, since they get the same position anyway.
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.time < b.time; });
    // One list {5, 3, 5} is sorted to 3, 5, 5 and gives times {3, 5} with positions {1, 0, 1}: a
    // new time is added only when it differs from the last one, and the place stored with it leads
    // back to its list.
    for (const Placed& p : placed) {
        if (distinct.times.empty() || distinct.times.back() != p.time)
            distinct.times.push_back(p.time);
        distinct.positions[p.list][p.index] = static_cast<std::uint32_t>(distinct.times.size() - 1);
    }
    return distinct;
}

} // namespace

TimeIndexes CellTimeTables::Positions::indexes() const
{
    // Points into at without copying, so the result is valid only while this Positions is alive
    // and unchanged.
    return {table, at.data(), static_cast<int>(at.size())};
}

CellTimeTables::CellTimeTables(const std::vector<Cell>& cells)
{
    cells_.resize(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c) {
        DistinctTimes travel = distinctTimes({&cells[c].travel});
        cells_[c].travel.table = addTable(std::move(travel.times));
        cells_[c].travel.at = std::move(travel.positions.front());
    }
    // A bin's cells share one table of their times to the virtual release.
    std::map<int, std::vector<std::size_t>> cellsOfBin;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        // A cell left out here keeps a null toVirtual table, which is how factor recognises it.
        if (!cells[c].toVirtual.isEmpty())
            cellsOfBin[cells[c].binId].push_back(c);
    }
    for (const auto& [binId, binCells] : cellsOfBin) {
        std::vector<const QVector<double>*> lists;
        for (std::size_t c : binCells)
            lists.push_back(&cells[c].toVirtual);
        DistinctTimes toVirtual = distinctTimes(lists);
        const TimeTable* table = addTable(std::move(toVirtual.times));
        // The lists were gathered in the order of binCells, so positions[k] belongs to cell
        // binCells[k].
        for (std::size_t k = 0; k < binCells.size(); ++k) {
            cells_[binCells[k]].toVirtual.table = table;
            cells_[binCells[k]].toVirtual.at = std::move(toVirtual.positions[k]);
        }
    }
}

CellTimeTables::~CellTimeTables() = default;

const TimeTable* CellTimeTables::addTable(std::vector<double> times)
{
    // Each table has its own allocation, so the raw pointers held by the entries stay valid when
    // tables_ grows.
    tables_.push_back(std::make_unique<TimeTable>(TimeTable{std::move(times)}));
    return tables_.back().get();
}

double CellTimeTables::factor(int cell, SurvivalMemo& memo) const
{
    const Entry& entry = cells_[static_cast<std::size_t>(cell)];
    if (!entry.toVirtual.table)
        return memo.meanOverTable(entry.travel.indexes());
    return memo.meanRatioOverTables(entry.travel.indexes(), entry.toVirtual.indexes());
}

} // namespace sorel
