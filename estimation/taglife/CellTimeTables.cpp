#include "estimation/taglife/CellTimeTables.h"

#include "estimation/taglife/SurvivalMemo.h"

#include <algorithm>
#include <map>

namespace sorel {

namespace {

std::vector<double> distinctTimes(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// The position of every time in the table of distinct times.
std::vector<std::uint32_t> positionsIn(const TimeTable& table, const QVector<double>& times)
{
    std::vector<std::uint32_t> at;
    at.reserve(static_cast<std::size_t>(times.size()));
    for (double t : times)
        at.push_back(static_cast<std::uint32_t>(
            std::lower_bound(table.times.begin(), table.times.end(), t) - table.times.begin()));
    return at;
}

} // namespace

TimeIndexes CellTimeTables::Positions::indexes() const
{
    return {table, at.data(), static_cast<int>(at.size())};
}

CellTimeTables::CellTimeTables(const std::vector<Cell>& cells)
{
    std::map<int, std::vector<double>> virtualTimes;
    for (const Cell& cell : cells)
        virtualTimes[cell.binId].insert(virtualTimes[cell.binId].end(), cell.toVirtual.begin(),
                                        cell.toVirtual.end());
    std::map<int, const TimeTable*> virtualTables;
    for (auto& [binId, times] : virtualTimes) {
        if (!times.empty())
            virtualTables[binId] = addTable(distinctTimes(std::move(times)));
    }
    for (const Cell& cell : cells) {
        Entry entry;
        entry.travel.table =
            addTable(distinctTimes(std::vector<double>(cell.travel.begin(), cell.travel.end())));
        entry.travel.at = positionsIn(*entry.travel.table, cell.travel);
        if (!cell.toVirtual.isEmpty()) {
            entry.toVirtual.table = virtualTables.at(cell.binId);
            entry.toVirtual.at = positionsIn(*entry.toVirtual.table, cell.toVirtual);
        }
        cells_.push_back(std::move(entry));
    }
}

CellTimeTables::~CellTimeTables() = default;

const TimeTable* CellTimeTables::addTable(std::vector<double> times)
{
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
